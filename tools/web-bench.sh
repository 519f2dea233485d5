#!/usr/bin/env bash
# The browser benchmark of the web build (tools/web-bench.mjs): the level in play beside a bare
# WebGL2 page in headless Chromium at 390x844 DPR 3 and 360x780 DPR 1, CPU at 1x and slowed 4x.
# Builds the page first; writes the table to build/web-bench.md.
#
#   ./tools/web-bench.sh [--quick] [--frames N] [--runs N] [--fixed-scale] [--docs] [--profile]
#     --quick     60 frames, one load per case (a first look)
#     --fixed-scale  the drawable kept at full size (not lowered when frames run long)
#     --docs      also puts the table into docs/web.md (between its bench markers)
#     --profile   also profiles the level in play (a build with function names,
#                 build/web-prof/) and writes the top functions to build/web-profile.md
#     --dir DIR   measure the page in DIR instead of build/web (e.g. an older build)
set -euo pipefail
cd "$(dirname "$0")/.."
docs=0; profile=0; dir=build/web; pass=()
while [ $# -gt 0 ]; do
  case "$1" in
    --docs) docs=1 ;;
    --profile) profile=1 ;;
    --quick|--fixed-scale) pass+=("$1") ;;
    --frames|--runs) [ $# -ge 2 ] || { echo "web-bench.sh: $1 needs a number" >&2; exit 2; }
      pass+=("$1" "$2"); shift ;;
    --dir) [ $# -ge 2 ] || { echo "web-bench.sh: --dir needs a folder" >&2; exit 2; }
      dir="$2"; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web-bench.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
./tools/web-test.sh --install-only
if [ "$dir" = build/web ]; then ./tools/web.sh --build-only; fi
mods=build/web-test/node_modules
if [ "$profile" -eq 1 ]; then
  ./tools/web.sh --build-only --profiling
  NODE_PATH="$PWD/$mods" node tools/web-bench.mjs build/web-prof --quick "${pass[@]}" --out build/web-bench-prof.md \
    --profile build/web-profile.md >/dev/null
  echo "web-bench: the profile's top functions are in build/web-profile.md" >&2
fi
NODE_PATH="$PWD/$mods" node tools/web-bench.mjs "$dir" "${pass[@]}" --out build/web-bench.md
if [ "$docs" -eq 1 ]; then
  python3 - build/web-bench.md docs/web.md <<'PY'
import re, sys
table = open(sys.argv[1]).read()
doc = open(sys.argv[2]).read()
begin, end = "<!-- bench -->\n", "<!-- /bench -->"
if begin not in doc or end not in doc:
    sys.exit("web-bench.sh: docs/web.md has no <!-- bench --> markers")
head, rest = doc.split(begin, 1)
open(sys.argv[2], "w").write(head + begin + table + end + rest.split(end, 1)[1])
PY
  echo "web-bench: the table is in docs/web.md" >&2
fi
