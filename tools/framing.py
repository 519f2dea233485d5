#!/usr/bin/env python3
"""How early the player sees each level's traffic: for every level of the bundled scene, the
seconds from the first moment a vehicle's front is on screen to the moment it reaches the
runners' route, for a screen size and safe area, with the scene's camera.

    python3 tools/framing.py [WxH] [--safe-area L,R,T,B] [--camera X,Y,Z,PITCH,FOV]
"""
import argparse
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def find(objs, name):
    for o in objs:
        if o["name"] == name:
            return o
    return None


def project(p, cam, fov, aspect):
    """Normalised device x, y of world point p (camera looking along +Z pitched down)."""
    x, y, z = p[0] - cam[0], p[1] - cam[1], p[2] - cam[2]
    a = math.radians(cam[3])
    # Camera rotated about x by `a`: forward = (0, -sin a, cos a), up = (0, cos a, sin a).
    fz = -y * math.sin(a) + z * math.cos(a)
    uy = y * math.cos(a) + z * math.sin(a)
    if fz <= 0.1:
        return None
    t = math.tan(math.radians(fov) / 2)
    return x / (fz * t * aspect), uy / (fz * t)


def seg_meet(a, b, c, d):
    rx, rz = b[0] - a[0], b[1] - a[1]
    sx, sz = d[0] - c[0], d[1] - c[1]
    den = rx * sz - rz * sx
    if abs(den) < 1e-9:
        return None
    qx, qz = c[0] - a[0], c[1] - a[1]
    t = (qx * sz - qz * sx) / den
    u = (qx * rz - qz * rx) / den
    return t if 0 <= t <= 1 and 0 <= u <= 1 else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("screen", nargs="?", default="540x960")
    ap.add_argument("--safe-area", default="0,0,0,0")
    ap.add_argument("--camera", default=None)
    ap.add_argument("--scene", default=os.path.join(HERE, "..", "content", "scene.json"))
    args = ap.parse_args()
    w, h = (float(v) for v in args.screen.split("x"))
    sl, sr, st, sb = (float(v) for v in args.safe_area.split(","))
    scene = json.load(open(args.scene))
    cam_obj = find(scene["objects"], "Camera")
    cam_fields = next(c for c in cam_obj["components"] if c["type"] == "Camera")["fields"]
    fov = cam_fields["fieldOfView"]
    min_aspect = cam_fields.get("minAspect", 0.0)
    pos = cam_obj["transform"]["position"]
    cam = pos + [cam_obj["transform"]["rotation"][0]]
    if args.camera:
        v = [float(x) for x in args.camera.split(",")]
        cam, fov = v[:4], v[4]
    aspect = w / h
    if min_aspect > 0 and aspect < min_aspect:
        # The camera keeps the width of a min_aspect screen: its vertical view grows.
        fov = math.degrees(2 * math.atan(math.tan(math.radians(fov) / 2) * min_aspect / aspect))
    # The part of the screen the world is seen in: the whole screen (the HUD strip along the
    # top and the button row at the bottom are counted as seen: vehicles show under them).
    levels = find(scene["objects"], "Levels")["children"]
    worst = None
    for lv in levels:
        comp = lv["components"][0]["fields"]
        pace = comp["TrafficSpeed"]
        kids = {c["name"]: c for c in lv["children"]}
        route = [kids["RunnerOrigin"]["transform"]["position"]] + [
            c["transform"]["position"] for c in kids["Route"]["children"]]
        path = [kids["TrafficOrigin"]["transform"]["position"]] + [
            c["transform"]["position"] for c in kids["Traffic"]["children"]]
        half = 7.0 if comp.get("Train") else 1.2
        # Walk the path in small steps; note the first step the front is on screen and the
        # first crossing with the route.
        seen = cross = None
        walked = 0.0
        for i in range(1, len(path)):
            a, b = path[i - 1], path[i]
            length = math.dist((a[0], a[2]), (b[0], b[2]))
            if length == 0:
                continue
            hits = [seg_meet((a[0], a[2]), (b[0], b[2]), (route[j - 1][0], route[j - 1][2]),
                             (route[j][0], route[j][2])) for j in range(1, len(route))]
            hits = [t for t in hits if t is not None]
            if cross is None and hits:
                cross = walked + min(hits) * length
            n = int(length * 10)
            for k in range(n + 1):
                s = k / n
                front = walked + s * length + half
                # The vehicle's front, half a length ahead of its middle.
                dx, dz = (b[0] - a[0]) / length, (b[2] - a[2]) / length
                p = [a[0] + (b[0] - a[0]) * s + dx * half, 0.8, a[2] + (b[2] - a[2]) * s + dz * half]
                d = project(p, cam, fov, aspect)
                if d and seen is None:
                    px = (d[0] * 0.5 + 0.5) * w
                    py = (0.5 - d[1] * 0.5) * h
                    if sl <= px <= w - sr and st <= py <= h - sb:
                        seen = walked + s * length
            walked += length
        if cross is None:
            print("%-8s no crossing" % lv["name"])
            continue
        lead = pace * (cross - half - seen) if seen is not None else None
        print("%-8s pace %.3f  on screen %.2f s before its front reaches the route" % (
            lv["name"], pace, lead))
        worst = lead if worst is None else min(worst, lead)
    print("worst %.2f s" % worst)


if __name__ == "__main__":
    main()
