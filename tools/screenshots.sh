#!/usr/bin/env bash
# Renders the screenshots (offscreen, no display needed) into build/screenshots/, or with --docs
# into docs/screenshots/ over the committed copies, or with --out DIR into DIR: the start
# screen, a level of each traffic mode in play, the traffic light in each phase, the cleared,
# failure and all-complete screens, and a phone-shaped window with a notch-sized safe area.
# Each picture is one fixed-step run of the game with a given seed, saved level and player,
# so the same build gives the same pictures. Then the player's-eye set (docs/screenshots/eye/:
# what the HUD, the first level and the world show, at 540x960 and on a 540x1170 phone with a
# notch) and the animated picture of the first level in play at the top of the README.
#
#   ./tools/screenshots.sh                 everything, with this tree's build, into build/screenshots
#   ./tools/screenshots.sh --docs          the same into docs/screenshots (the README's pictures)
#   ./tools/screenshots.sh --out DIR       the same into DIR
#   ./tools/screenshots.sh --eye-only DIR  only the player's-eye set, into DIR; with
#                                          CASHLAP_BIN=path/to/cashlap another build (and its
#                                          own bundled scene) renders it, e.g. an older tree's
#                                          for before-and-after pictures
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
out=build/screenshots
eye_only=""
case "${1:-}" in
  "") ;;
  --docs) out=docs/screenshots ;;
  --out)
    [ -n "${2:-}" ] || { echo "screenshots.sh: --out wants a folder" >&2; exit 2; }
    case "$2" in /*) out=$2 ;; *) out="$caller/$2" ;; esac ;;
  --eye-only)
    [ $# -eq 2 ] || { echo "usage: tools/screenshots.sh --eye-only DIR" >&2; exit 2; }
    case "$2" in /*) eye_only=$2 ;; *) eye_only="$caller/$2" ;; esac ;;
  *) echo "usage: tools/screenshots.sh [--docs | --out DIR | --eye-only DIR]" >&2; exit 2 ;;
esac
./tools/deps.sh
# Pillow from Debian assembles the animated picture.
if ! dpkg -s python3-pil >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    python3-pil
fi
bin=${CASHLAP_BIN:-build/release/app/cashlap}
if [ -z "${CASHLAP_BIN:-}" ]; then
  if [ ! -f build/release/build.ninja ]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build build/release --target cashlap
fi
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen

# shot NAME LEVEL SECONDS [cashlap options...]: LEVEL is the saved level (0 = the first).
shot() {
  local name=$1 level=$2 at=$3
  shift 3
  printf '{"Level": %d}\n' "$level" > "$tmp/$name.json"
  "$bin" --prefs "$tmp/$name.json" --screenshot "$out/$name.png" --at "$at" "$@" > /dev/null 2>&1
  echo "$out/$name.png"
}

# after PATTERN LEVEL SECONDS [cashlap options...]: the game time of the first trace line that
# matches PATTERN in the same run headless, plus SECONDS (a screen shows about 2 s after its
# event; the bot taps its button 2.5 s after).
after() {
  local pattern=$1 level=$2 plus=$3
  shift 3
  printf '{"Level": %d}\n' "$level" > "$tmp/after.json"
  "$bin" --headless --seconds 90 --prefs "$tmp/after.json" --trace "$tmp/after.jsonl" "$@" \
    > /dev/null 2>&1
  python3 - "$tmp/after.jsonl" "$pattern" "$plus" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    if sys.argv[2] in line:
        print("%.3f" % (json.loads(line)["t"] + float(sys.argv[3])))
        break
PY
}

# shot_after NAME LEVEL PATTERN SECONDS ARGS...: the picture SECONDS after the first trace line
# that holds PATTERN, in the same run (same level, same ARGS).
shot_after() {
  local name=$1 level=$2 pattern=$3 plus=$4
  shift 4
  shot "$name" "$level" "$(after "$pattern" "$level" "$plus" "$@")" "$@"
}

# The player's-eye set at one screen size: SIZE is "phone" (540x960) or "notch" (540x1170 with
# a notch-sized safe area). Scripted taps are placed for the size: the play button, and the
# sound button at the top right.
eye() {
  local size=$1 opts play sound
  if [ "$size" = phone ]; then
    opts=(--screen 540x960); play="270 560"; sound="487 52"
  else
    opts=(--screen 540x1170 --safe-area 0,0,90,60); play="270 680"; sound="487 142"
  fi
  printf '1.0 down %s\n1.1 up\n' "$play" > "$tmp/play.txt"
  printf '1.0 down %s\n1.1 up\n2.5 down %s\n2.6 up\n' "$play" "$sound" > "$tmp/mute.txt"
  local o="$out"
  out=$eyedir
  # Always shown: the temper, the level and the time left; a title card as a level comes in.
  shot "hud-$size" 2 30 "${opts[@]}" --bot random --seed 2
  shot "title-$size" 3 2.6 "${opts[@]}" --input "$tmp/play.txt"
  # The first level teaches: the hand over the push button, then the hint after the first lap.
  shot "coach-$size" 0 4 "${opts[@]}" --input "$tmp/play.txt"
  shot_after "hint-$size" 0 '"ev":"lap"' 0.8 "${opts[@]}" --bot careful --seed 2
  # A readable world: runners marked, the police dark, crossings warned, protesters marked.
  shot "world-$size" 5 24 "${opts[@]}" --bot careful --seed 1
  shot_after "warning-$size" 1 '"ev":"traffic"' 1.5 "${opts[@]}" --bot careful --seed 1
  # Feedback that tells the truth.
  shot_after "cash-$size" 2 '"ev":"bank"' 0.35 "${opts[@]}" --bot careful --seed 1
  shot_after "lap-$size" 0 '"ev":"lap"' 0.45 "${opts[@]}" --bot careful --seed 2
  shot_after "crash-$size" 1 '"ev":"crash"' 0.8 "${opts[@]}" --bot random --seed 2
  shot "mute-$size" 0 3.5 "${opts[@]}" --input "$tmp/mute.txt"
  shot "clock-$size" 0 2.25 "${opts[@]}" --input "$tmp/play.txt"
  shot "button-idle-$size" 0 16 "${opts[@]}" --bot careful --seed 2
  shot_after "button-ring-$size" 0 '"ev":"send"' 0.12 "${opts[@]}" --bot careful --seed 2
  shot_after "cleared-$size" 0 '"value":"Transting"' 1.6 "${opts[@]}" --bot careful --seed 1
  # A retry: the bot taps RETRY 2.5 s after the failure; the level is back 1 s later.
  shot_after "retry-$size" 9 '"value":"Gameover"' 3.65 "${opts[@]}" --bot random --seed 2
  out=$o
}

eyedir=${eye_only:-$out/eye}
mkdir -p "$eyedir"
if [ -n "$eye_only" ]; then
  eye phone
  eye notch
  exit 0
fi

shot start 0 1.5
shot play-bar 0 20 --bot careful --seed 2
shot play-direct 1 22 --bot careful --seed 1
shot play-light 2 12 --bot careful --seed 1
shot play-train 3 26 --bot careful --seed 1
shot light-stop 2 6.5 --bot careful --seed 1
shot light-ready 2 9.5 --bot careful --seed 1
shot light-go 2 11.5 --bot careful --seed 1
shot light-hold 2 14.3 --bot careful --seed 1
shot_after cleared 0 '"value":"Transting"' 2.3 --bot careful --seed 1
shot_after failed 9 '"value":"Gameover"' 2.3 --bot random --seed 2
shot_after all-complete 9 '"value":"Transting"' 2.3 --bot careful --seed 1
shot phone-start 0 1.5 --screen 540x1170 --safe-area 0,0,90,60
shot phone-play 5 24 --screen 540x1170 --safe-area 0,0,90,60 --bot careful --seed 1

eye phone
eye notch

# The first level in play, from its first sends through its first laps: one picture every
# 0.1 s of game time (steps of 0.1 s, so each run is short), scaled to two thirds and
# assembled into an animated WebP that loops.
mkdir -p "$tmp/anim"
printf '{"Level": 0}\n' > "$tmp/anim.json"
for i in $(seq 0 99); do
  t=$(python3 -c "print('%.1f' % (4.5 + $i * 0.1))")
  "$bin" --prefs "$tmp/anim.json" --dt 0.1 --screenshot "$tmp/anim/$(printf %03d "$i").png" \
    --at "$t" --bot careful --seed 2 > /dev/null 2>&1 &
  # Two at a time: the machine is shared.
  if (( i % 2 == 1 )); then wait; fi
done
wait
/usr/bin/python3 - "$tmp/anim" "$out/first-level.webp" <<'PY'
import glob, sys
from PIL import Image
frames = [Image.open(f).convert("RGB").resize((360, 640), Image.LANCZOS)
          for f in sorted(glob.glob(sys.argv[1] + "/*.png"))]
frames[0].save(sys.argv[2], save_all=True, append_images=frames[1:], duration=100, loop=0,
               quality=70, method=6)
PY
echo "$out/first-level.webp"
