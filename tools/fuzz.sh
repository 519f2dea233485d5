#!/usr/bin/env bash
# Fuzzes the scene-file loader, the preferences file and the pointer script with libFuzzer
# (clang, -fsanitize=fuzzer,address,undefined), each for SECONDS (default 180), starting from a
# seed corpus of content/ and tests/data/. Crashing or hanging inputs are left in
# build/fuzz/findings/<target>/; make each one a regression case under tests/data/fuzz/.
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
case "$seconds" in ''|*[!0-9]*) echo "fuzz: SECONDS is a whole number" >&2; exit 2;; esac
./tools/deps.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: installing Debian's clang" >&2
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang     || { echo "fuzz: clang could not be installed" >&2; exit 3; }
fi
if [ ! -f build/fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCASHLAP_FUZZ=ON >/dev/null
fi
cmake --build build/fuzz -j4
corpus=build/fuzz/corpus
mkdir -p "$corpus"/{scene_loader,prefs_file,pointer_script}
cp -n content/*.json tests/data/*.json "$corpus/scene_loader/" 2>/dev/null || true
printf '{\n  "Level": 3\n}\n' > "$corpus/prefs_file/level.json"
printf '{"Level": 1, "Name": "x"}' > "$corpus/prefs_file/two.json"
printf '1.0 down 270 808\n1.2 up\n# note\n2.0 move 10 10\n' > "$corpus/pointer_script/tap.txt"
[ -d tests/data/fuzz ] && for t in scene_loader prefs_file pointer_script; do
  [ -d "tests/data/fuzz/$t" ] && cp -n tests/data/fuzz/$t/* "$corpus/$t/" 2>/dev/null || true
done
for t in scene_loader prefs_file pointer_script; do
  mkdir -p build/fuzz/findings/$t
  echo "== fuzz_$t for $seconds s"
  build/fuzz/fuzz/fuzz_$t "$corpus/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/findings/$t/ -print_final_stats=1 2>&1 |
    grep -E "stat::number_of_executed_units|stat::peak_rss|Done|ERROR|SUMMARY" || true
  echo "   findings: $(ls build/fuzz/findings/$t | wc -l)"
done
