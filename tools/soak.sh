#!/usr/bin/env bash
# The long soak: builds the Debug configuration (AddressSanitizer + UndefinedBehaviorSanitizer)
# and has the bot play LEVELS levels (default 200) spread over the frame times 1/30, 1/60,
# 1/144, 0.1 s and a jittered mix, checking the pools and the trace every frame.
#   tools/soak.sh [LEVELS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-200}
seed=${2:-1}
case "$levels$seed" in *[!0-9]*) echo "soak: LEVELS and SEED are whole numbers" >&2; exit 2;; esac
./tools/deps.sh
if [ ! -f build/debug/build.ninja ]; then
  cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCASHLAP_WERROR=ON >/dev/null
fi
cmake --build build/debug --target cashlap-soak
start=$(date +%s)
build/debug/app/cashlap-soak --levels "$levels" --seed "$seed"
echo "soak: $(( $(date +%s) - start )) s"
