#!/usr/bin/env python3
"""The files that make the web build an installable, offline page, written next to the build:

  icon-192.png, icon-512.png   the home-screen icons: the game's push button on its route, drawn
                               here from the art direction's palette (made again only when this
                               script is newer than they are)
  manifest.webmanifest         from app/web/manifest.webmanifest
  sw.js                        the service worker (app/web/sw.js) with the build's version, a
                               hash of every file it keeps, and the list of those files

  tools/web_app_files.py WEB_DIR PAGE_SOURCE_DIR
"""
import hashlib
import json
import math
import os
import struct
import sys
import zlib

# Kept by the service worker: everything the page loads. Nothing else in the folder (an archive
# made from it, say) belongs to the build.
KEPT = ["index.html", "cashlap.js", "cashlap.wasm", "cashlap.data", "manifest.webmanifest",
        "icon-192.png", "icon-512.png"]

BACKGROUND = (0x22, 0x25, 0x2B)
GRASS = (0xA8, 0xD5, 0xA2)
ROUTE = (0xFF, 0xD8, 0x4D)
BASE = (0x3A, 0x3F, 0x4B)
BASE_TOP = (0x4B, 0x51, 0x5F)
DOME = (0xE8, 0x48, 0x3B)
DOME_LIGHT = (0xF2, 0x8A, 0x80)
CASH = (0x5C, 0xC4, 0x6A)
CASH_BAND = (0x2E, 0x8B, 0x57)


def ellipse(cx, cy, rx, ry, top_only=False):
    """Signed distance (in icon units, approximate) to an ellipse; `top_only` keeps its upper half."""
    def d(x, y):
        k = math.hypot((x - cx) / rx, (y - cy) / ry)
        dist = (k - 1.0) * min(rx, ry)
        if top_only:
            dist = max(dist, y - cy)
        return dist
    return d, (cx - rx, cy - ry, cx + rx, cy + ry)


def rect(x0, y0, x1, y1):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    return (lambda x, y: max(abs(x - cx) - hw, abs(y - cy) - hh)), (x0, y0, x1, y1)


def ring_dashes(cx, cy, r, width, dashes):
    """A dashed ring: the runner's route around the button."""
    def d(x, y):
        radial = abs(math.hypot(x - cx, y - cy) - r) - width / 2
        a = (math.atan2(y - cy, x - cx) / (2 * math.pi)) * dashes % 1.0
        along = (abs(a - 0.5) - 0.3) * (2 * math.pi * r / dashes)
        return max(radial, along)
    return d, (cx - r - width, cy - r - width, cx + r + width, cy + r + width)


def shapes():
    return [
        (ellipse(0.5, 0.5, 0.47, 0.47), GRASS),
        (ring_dashes(0.5, 0.5, 0.38, 0.045, 14), ROUTE),
        (ellipse(0.5, 0.67, 0.27, 0.09), BASE),
        (rect(0.23, 0.60, 0.77, 0.67), BASE),
        (ellipse(0.5, 0.60, 0.27, 0.09), BASE_TOP),
        (ellipse(0.5, 0.60, 0.21, 0.07), DOME),
        (ellipse(0.5, 0.60, 0.21, 0.22, top_only=True), DOME),
        (ellipse(0.42, 0.47, 0.06, 0.035), DOME_LIGHT),
        (rect(0.38, 0.25, 0.62, 0.35), CASH),
        (rect(0.47, 0.25, 0.53, 0.35), CASH_BAND),
    ]


def draw(size):
    px = [list(BACKGROUND) * size for _ in range(size)]
    for (dist, (x0, y0, x1, y1)), colour in shapes():
        for j in range(max(0, int(y0 * size) - 1), min(size, int(y1 * size) + 2)):
            row = px[j]
            y = (j + 0.5) / size
            for i in range(max(0, int(x0 * size) - 1), min(size, int(x1 * size) + 2)):
                a = 0.5 - dist((i + 0.5) / size, y) * size  # coverage of the pixel
                if a <= 0.0:
                    continue
                a = min(a, 1.0)
                for c in range(3):
                    row[3 * i + c] = round(row[3 * i + c] * (1 - a) + colour[c] * a)
    return px


def png(px):
    h, w = len(px), len(px[0]) // 3
    raw = b"".join(b"\x00" + bytes(row) for row in px)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_if_changed(path, data):
    if os.path.exists(path) and open(path, "rb").read() == data:
        return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    out, src = sys.argv[1], sys.argv[2]
    if not os.path.isdir(out) or not os.path.isfile(os.path.join(src, "sw.js")):
        sys.stderr.write("web_app_files.py: %s is no build folder, or %s has no sw.js\n" % (out, src))
        return 2
    me = os.path.getmtime(__file__)
    for size in (192, 512):
        icon = os.path.join(out, "icon-%d.png" % size)
        if not os.path.exists(icon) or os.path.getmtime(icon) < me:
            write_if_changed(icon, png(draw(size)))
    write_if_changed(os.path.join(out, "manifest.webmanifest"),
                     open(os.path.join(src, "manifest.webmanifest"), "rb").read())
    missing = [f for f in KEPT if not os.path.isfile(os.path.join(out, f))]
    if missing:
        sys.stderr.write("web_app_files.py: %s lacks %s\n" % (out, ", ".join(missing)))
        return 3
    h = hashlib.sha256()
    for name in KEPT:
        h.update(name.encode() + b"\0" + open(os.path.join(out, name), "rb").read())
    version = h.hexdigest()[:16]
    sw = open(os.path.join(src, "sw.js"), encoding="utf-8").read()
    sw = sw.replace("'@VERSION@'", json.dumps(version)).replace("'@FILES@'", json.dumps(["./"] + KEPT))
    write_if_changed(os.path.join(out, "sw.js"), sw.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
