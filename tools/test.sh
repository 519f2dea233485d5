#!/usr/bin/env bash
# Checks formatting and the layer rules, builds everything (Debug with AddressSanitizer +
# UndefinedBehaviorSanitizer, warnings as errors; incrementally) and runs every test, then the web
# build's end-to-end test in headless Chromium (tools/web-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
./tools/check_format.sh
python3 tools/check_layers.py
if [ ! -f build/debug/build.ninja ]; then
  cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCASHLAP_WERROR=ON >/dev/null
fi
cmake --build build/debug
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build/debug --output-on-failure -j"$jobs" "$@"
# The web build in a real browser.
./tools/web-test.sh
