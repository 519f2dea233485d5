#!/usr/bin/env bash
# Builds the game (Release, incrementally) and runs it: in a window when a display can be had,
# headless otherwise (said on standard error). Arguments are passed to the game; see
# `./tools/play.sh --help`.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/release --target cashlap
args=("$@")
headless=0
for a in "$@"; do
  if [ "$a" = "--headless" ]; then headless=1; fi
done
if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
   [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "play.sh: no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset);" \
       "running headless: the game plays itself and prints an account" >&2
  args=(--headless "${args[@]}")
fi
# The program itself also falls back to headless, saying why, when no window opens.
exec build/release/app/cashlap "${args[@]}"
