#!/usr/bin/env bash
# Fails (exit 1) when a tracked C++ source differs from the root .clang-format; lists the files.
# Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc')
else
  mapfile -t files < <(find engine game app tests bench -name '*.h' -o -name '*.hpp' -o \
                         -name '*.cpp' -o -name '*.cc' | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  exit 0
fi
if ! out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  printf '%s\n' "$out" | grep -E '^[^ ].*: error:' | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  echo "format check failed: run clang-format -i on the files above" >&2
  exit 1
fi
