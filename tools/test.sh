#!/usr/bin/env bash
# Checks formatting and the layer rules, builds everything (Debug with AddressSanitizer +
# UndefinedBehaviorSanitizer, warnings as errors; incrementally) and runs every test, then the web
# build's end-to-end test in headless Chromium (tools/web-test.sh). Between the two, the README's
# own play.sh commands are checked as a newcomer runs them.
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
# play.sh from another folder: standard output is the game's alone (with --trace -, JSON lines
# and nothing else: the build stays quiet), and a relative path lands in the caller's folder.
repo=$PWD
play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
(cd "$play" && "$repo/tools/play.sh" --headless --seconds 5 --prefs p.json --trace - >stdout.jsonl)
python3 - "$play/stdout.jsonl" <<'PY'
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
for n, line in enumerate(lines, 1):
    try:
        json.loads(line)
    except ValueError:
        sys.exit(f"test: play.sh --trace - printed a line that is not JSON (line {n}): {line[:100]}")
if not lines:
    sys.exit("test: play.sh --trace - printed nothing")
PY
(cd "$play" && "$repo/tools/play.sh" --headless --seconds 1 --prefs p.json --trace t.jsonl >/dev/null)
if [ ! -s "$play/t.jsonl" ]; then
  echo "test: play.sh --trace t.jsonl did not write t.jsonl in the folder it was called from" >&2
  exit 1
fi
# The web build in a real browser.
./tools/web-test.sh
