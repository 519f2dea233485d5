#!/usr/bin/env bash
# Builds the game (Release, incrementally) and runs it. Arguments are passed to the game;
# see `./tools/play.sh --help`.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/release --target cashlap
exec build/release/app/cashlap "$@"
