#!/usr/bin/env bash
# Renders the screenshots (offscreen, no display needed) into build/screenshots/, or with --docs
# into docs/screenshots/ over the committed copies, or with --out DIR into DIR: the start
# screen, a level of each traffic mode in play, the traffic light in each phase, the cleared,
# failure and all-complete screens, and a phone-shaped window with a notch-sized safe area.
# Each picture is one fixed-step run of the game with a given seed, saved level and player,
# so the same build gives the same pictures.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
out=build/screenshots
case "${1:-}" in
  "") ;;
  --docs) out=docs/screenshots ;;
  --out)
    [ -n "${2:-}" ] || { echo "screenshots.sh: --out wants a folder" >&2; exit 2; }
    case "$2" in /*) out=$2 ;; *) out="$caller/$2" ;; esac ;;
  *) echo "usage: tools/screenshots.sh [--docs | --out DIR]" >&2; exit 2 ;;
esac
./tools/deps.sh
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/release --target cashlap
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen

# shot NAME LEVEL SECONDS [cashlap options...]: LEVEL is the saved level (0 = the first).
shot() {
  local name=$1 level=$2 at=$3
  shift 3
  printf '{"Level": %d}\n' "$level" > "$tmp/$name.json"
  build/release/app/cashlap --prefs "$tmp/$name.json" --screenshot "$out/$name.png" --at "$at" \
    "$@" > /dev/null 2>&1
  echo "$out/$name.png"
}

# after PATTERN LEVEL SECONDS [cashlap options...]: the game time of the first trace line that
# matches PATTERN in the same run headless, plus SECONDS (a screen shows about 2 s after its
# event; the bot taps its button 2.5 s after).
after() {
  local pattern=$1 level=$2 plus=$3
  shift 3
  printf '{"Level": %d}\n' "$level" > "$tmp/after.json"
  build/release/app/cashlap --headless --seconds 90 --prefs "$tmp/after.json" \
    --trace "$tmp/after.jsonl" "$@" > /dev/null 2>&1
  python3 - "$tmp/after.jsonl" "$pattern" "$plus" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    if sys.argv[2] in line:
        print("%.3f" % (json.loads(line)["t"] + float(sys.argv[3])))
        break
PY
}

shot start 0 1.5
shot play-bar 0 20 --bot careful --seed 2
shot play-direct 1 22 --bot careful --seed 1
shot play-light 2 12 --bot careful --seed 1
shot play-train 3 26 --bot careful --seed 1
shot light-stop 2 6.5 --bot careful --seed 1
shot light-ready 2 9.5 --bot careful --seed 1
shot light-go 2 11.5 --bot careful --seed 1
shot light-hold 2 14.3 --bot careful --seed 1
shot cleared 0 "$(after '"value":"Transting"' 0 2.3 --bot careful --seed 1)" --bot careful --seed 1
shot failed 9 "$(after '"value":"Gameover"' 9 2.3 --bot random --seed 2)" --bot random --seed 2
shot all-complete 9 "$(after '"value":"Transting"' 9 2.3 --bot careful --seed 1)" --bot careful --seed 1
shot phone-start 0 1.5 --screen 540x1170 --safe-area 0,0,90,60
shot phone-play 5 24 --screen 540x1170 --safe-area 0,0,90,60 --bot careful --seed 1
