#!/usr/bin/env bash
# The web build's end-to-end test in headless Chromium (./tools/test.sh runs it after CTest):
# builds build/web/ (./tools/web.sh --build-only), installs Debian's chromium and npm's
# playwright-core (kept under build/web-test/) when missing, and plays the page through
# tests/web/e2e.mjs. Where Chromium cannot be installed it says so in one line and passes.
#
#   ./tools/web-test.sh [--shot PNG]    --shot keeps a screenshot of a level in play
#   ./tools/web-test.sh --install-only  only installs Chromium and playwright-core (the benchmark)
set -euo pipefail
cd "$(dirname "$0")/.."
install_only=0
if [ "${1:-}" = --install-only ]; then install_only=1; shift; fi

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
if ! command -v chromium >/dev/null 2>&1; then
  echo "Installing: chromium" >&2
  if ! { "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
         "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
           --no-install-recommends chromium; } >&2 || ! command -v chromium >/dev/null 2>&1; then
    echo "web: end-to-end test skipped: Chromium cannot be installed on this machine"
    exit 0
  fi
fi
need=()
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v npm >/dev/null 2>&1 || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}" >&2
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${need[@]}" >&2
fi

[ "$install_only" -eq 1 ] || ./tools/web.sh --build-only

# playwright-core at the version tests/web/package.json names, installed once.
mods=build/web-test
want=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["dependencies"]["playwright-core"])' \
       tests/web/package.json)
have=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["version"])' \
       "$mods/node_modules/playwright-core/package.json" 2>/dev/null || true)
if [ "$have" != "$want" ]; then
  mkdir -p "$mods"
  cp tests/web/package.json "$mods/package.json"
  (cd "$mods" && npm install --no-audit --no-fund --silent >&2)
fi

[ "$install_only" -eq 1 ] && exit 0
NODE_PATH="$PWD/$mods/node_modules" exec node tests/web/e2e.mjs build/web "$@"
