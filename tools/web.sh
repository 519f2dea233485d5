#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly + WebGL2) into build/web/ and serves it on
# 127.0.0.1.
#
#   ./tools/web.sh                 build, then serve build/web/ and print the address (Ctrl-C stops)
#   ./tools/web.sh --build-only    build only
#   ./tools/web.sh --port N        serve on port N (default 8765)
#   ./tools/web.sh --zip           build, then pack build/web/ into build/web/cashlap-web.zip
#                                  (index.html at its root, relative paths: any static host)
#   ./tools/web.sh --profiling     also build the page with its functions' names kept, into
#                                  build/web-prof/ (for the benchmark's CPU profile)
#   ./tools/web.sh -j N            at most N compile jobs (default: the cores, at most 4)
#
# Installs what is missing (emscripten and the header-only libraries from Debian), fetches Bullet's
# source from Debian's source package once (under build/web-deps/, never committed) and builds
# everything with em++ into build/web-cmake/ (incremental; Bullet is compiled once and cached).
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
port=8765
zip=0
profiling=0
jobs=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --zip) zip=1; build_only=1 ;;
    --profiling) profiling=1 ;;
    -j)
      [ $# -ge 2 ] || { echo "web.sh: -j needs a number" >&2; exit 2; }
      case "$2" in ''|*[!0-9]*|0) echo "web.sh: -j needs a number from 1, not '$2'" >&2; exit 2 ;; esac
      jobs="$2"
      shift ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port="$2"
      shift ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in
  ''|*[!0-9]*) echo "web.sh: --port needs a number from 1 to 65535, not '$port'" >&2; exit 2 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: --port needs a number from 1 to 65535, not '$port'" >&2
  exit 2
fi

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
apt_env=(env DEBIAN_FRONTEND=noninteractive)

# --- Packages -------------------------------------------------------------------------------
./tools/deps.sh
PKGS=(emscripten dpkg-dev python3)
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  "${SUDO[@]}" "${apt_env[@]}" apt-get update -qq
  "${SUDO[@]}" "${apt_env[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- Bullet's source ------------------------------------------------------------------------
deps=build/web-deps
bullet=$deps/bullet
if [ ! -f "$bullet/src/btBulletDynamicsCommon.h" ]; then
  echo "Fetching Bullet's source package" >&2
  mkdir -p "$deps"
  # A deb-src entry for the Debian archive already configured, kept in a file of our own that
  # only this step reads and that is removed again at once.
  srclist=$(mktemp "$deps/deb-src.XXXXXX.list")
  trap 'rm -f "$srclist"' EXIT
  python3 - "$srclist" <<'PY'
import glob, re, sys
codename = ""
for line in open("/etc/os-release"):
    if line.startswith("VERSION_CODENAME="):
        codename = line.split("=", 1)[1].strip().strip('"')
out = []
def add(uri, signed):
    opt = f"[signed-by={signed}] " if signed else ""
    line = f"deb-src {opt}{uri} {codename} main"
    if line not in out:
        out.append(line)
# One-line sources.
for path in ["/etc/apt/sources.list"] + glob.glob("/etc/apt/sources.list.d/*.list"):
    try:
        text = open(path).read()
    except OSError:
        continue
    for line in text.splitlines():
        m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s", line + " ")
        if m and m.group(3) == codename:
            signed = re.search(r"signed-by=(\S+?)[\] ]", m.group(1) or "")
            add(m.group(2), signed.group(1) if signed else "")
# deb822 sources.
for path in glob.glob("/etc/apt/sources.list.d/*.sources"):
    for stanza in open(path).read().split("\n\n"):
        fields = {}
        for line in stanza.splitlines():
            if ":" in line and not line.lstrip().startswith("#"):
                k, v = line.split(":", 1)
                fields[k.strip().lower()] = v.strip()
        if "deb" in fields.get("types", "").split() and codename in fields.get("suites", "").split():
            for uri in fields.get("uris", "").split():
                add(uri, fields.get("signed-by", ""))
if not out:
    sys.exit("web.sh: no Debian archive for '%s' found in the apt sources" % codename)
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY
  aptsrc=(-o "Dir::Etc::sourcelist=$PWD/$srclist" -o "Dir::Etc::sourceparts=-"
          -o "APT::Get::List-Cleanup=0")
  "${SUDO[@]}" "${apt_env[@]}" apt-get "${aptsrc[@]}" update -qq
  rm -rf "$deps/src.tmp"
  mkdir -p "$deps/src.tmp"
  [ "$(id -u)" -eq 0 ] && aptsrc+=(-o "APT::Sandbox::User=root")
  (cd "$deps/src.tmp" && apt-get "${aptsrc[@]}" source -qq bullet >/dev/null)
  rm -f "$srclist"
  trap - EXIT
  found=$(find "$deps/src.tmp" -maxdepth 3 -name btBulletDynamicsCommon.h -path '*/src/*' | head -1)
  if [ -z "$found" ]; then
    echo "web.sh: Bullet's source package holds no src/btBulletDynamicsCommon.h" >&2
    exit 1
  fi
  rm -rf "$bullet"
  mv "$(dirname "$(dirname "$found")")" "$bullet"
  rm -rf "$deps/src.tmp"
fi

# --- Build ----------------------------------------------------------------------------------
# Links at -O1 and above run acorn from Debian's node modules.
export NODE_PATH=/usr/share/nodejs
if [ -z "$jobs" ]; then
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -gt 4 ] && jobs=4
fi
out=build/web-cmake
if [ ! -f "$out/build.ninja" ]; then
  emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCASHLAP_WERROR=ON \
    -DCASHLAP_BULLET_SOURCE="$PWD/$bullet" -DCASHLAP_WEB_OUT="$PWD/build/web" >/dev/null
fi
cmake --build "$out" -j"$jobs" --target cashlap-web-page
[ "$profiling" -eq 1 ] && cmake --build "$out" -j"$jobs" --target cashlap-web-profiling-page
# The download a player's browser fetches, as a server that compresses sends it.
python3 - build/web >&2 <<'PY'
import gzip, os, sys
d = sys.argv[1]
raw = packed = 0
for name in sorted(os.listdir(d)):
    if name.endswith(".zip"):
        continue
    data = open(os.path.join(d, name), "rb").read()
    raw += len(data)
    packed += len(gzip.compress(data, 9))
print("web.sh: build/web/ is %.2f MB, %.2f MB gzip-compressed" % (raw / 1e6, packed / 1e6))
PY

if [ "$zip" -eq 1 ]; then
  # Every file of the build (not an older archive), at the archive's root.
  python3 - build/web cashlap-web.zip >&2 <<'PY'
import os, sys, zipfile
d, name = sys.argv[1], sys.argv[2]
tmp = os.path.join(d, name + ".tmp")
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for f in sorted(os.listdir(d)):
        if f.endswith(".zip") or f.endswith(".tmp") or not os.path.isfile(os.path.join(d, f)):
            continue
        z.write(os.path.join(d, f), arcname=f)
os.replace(tmp, os.path.join(d, name))
print("web.sh: %s/%s is %.2f MB" % (d, name, os.path.getsize(os.path.join(d, name)) / 1e6))
PY
fi

[ "$build_only" -eq 1 ] && exit 0
if ! python3 -c 'import socket,sys; s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", int(sys.argv[1])))' "$port" 2>/dev/null; then
  echo "web.sh: port $port on 127.0.0.1 is taken; choose another with --port N" >&2
  exit 2
fi
echo "Serving build/web/ at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
