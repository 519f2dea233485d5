#!/usr/bin/env bash
# Builds the game (Release, incrementally) and runs it: in a window when a display can be had,
# headless otherwise (said on standard error). Arguments are passed to the game; see
# `./tools/play.sh --help`. Paths in them are taken from the folder play.sh is called from.
# The build says nothing unless it fails (then its log goes to standard error), so standard
# output is the game's own: `--trace -` gives JSON lines only. Builds of several play.sh at
# once take turns.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/release"
"$repo/tools/deps.sh" >&2
mkdir -p "$build"
log="$build/play-build.log"
{
  flock 9
  if ! {
    if [ ! -f "$build/build.ninja" ]; then
      cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$build" --target cashlap
  } >"$log" 2>&1; then
    cat "$log" >&2
    echo "play.sh: the build failed (log: $log)" >&2
    exit 1
  fi
} 9>"$build/.build.lock"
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
exec "$build/app/cashlap" "${args[@]}"
