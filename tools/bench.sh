#!/usr/bin/env bash
# Runs the benchmarks (Release build) and prints each figure beside its target, in one table.
#   tools/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh >&2
began=$SECONDS
echo "bench: building build/release (Release: the game, its tools and the benchmark programs;" \
     "several minutes the first time, seconds when up to date)..." >&2
mkdir -p build/release
{
  # The same lock as tools/play.sh: builds of one tree take turns.
  flock 9
  if ! {
    if [ ! -f build/release/build.ninja ]; then
      cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build build/release -j4
  } >build/release/bench-build.log 2>&1; then
    cat build/release/bench-build.log >&2
    echo "bench: the build failed (log: build/release/bench-build.log)" >&2
    exit 1
  fi
} 9>build/release/.build.lock
echo "bench: built in $((SECONDS - began)) s" >&2
began=$SECONDS
out=$(mktemp -d /tmp/cashlap-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
# The bundled scene with every sound cut to nothing: its load time without the synthesis.
/usr/bin/python3 - "$out/silent.json" <<'PY'
import json, sys
d = json.load(open("content/scene.json"))
for rec in d.get("sounds", {}).values():
    for n in rec.get("notes", []):
        n.update(duration=0.001, attack=0.0, decay=0.0, release=0.0)
    if "duration" in rec: rec["duration"] = 0.001
    if "repeat" in rec: rec["repeat"] = 1
json.dump(d, open(sys.argv[1], "w"))
PY
echo "bench: running two benchmark programs and bot plays of 600 s and 2400 s" \
     "(about two minutes)..." >&2
build/release/bench/bench_busy_frame --benchmark_filter='BM_BusyFrame$|BM_BusyFrameBackendStep' \
  --benchmark_format=json >"$out/busy.json" 2>/dev/null
CASHLAP_SILENT_SCENE="$out/silent.json" build/release/bench/bench_bot_level \
  --benchmark_format=json >"$out/bot.json" 2>/dev/null
prefs="$out/prefs.json"
/usr/bin/time -v build/release/app/cashlap --headless --seconds 600 --prefs "$prefs" \
  >"$out/run600.txt" 2>"$out/time600.txt"
/usr/bin/time -v build/release/app/cashlap --headless --seconds 2400 --prefs "$prefs.2" \
  >"$out/run2400.txt" 2>"$out/time2400.txt"
start=$(date +%s%N)
build/release/app/cashlap --headless --frames 1 --prefs "$prefs.3" >/dev/null
first=$(( ($(date +%s%N) - start) / 1000000 ))
echo "bench: measured in $((SECONDS - began)) s" >&2
/usr/bin/python3 - "$out" "$first" <<'PY'
import json, re, sys
out, first_ms = sys.argv[1], int(sys.argv[2])
def bench(name):
    rows = {}
    for b in json.load(open(f"{out}/{name}.json"))["benchmarks"]:
        rows[b["name"].split("/")[0]] = b
    return rows
busy, bot = bench("busy"), bench("bot")
def us(b): return b["cpu_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
def rss(name):
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(f"{out}/{name}").read())
    return int(m.group(1)) / 1024 if m else float("nan")
def realtime(name, seconds):
    # Game seconds per second of wall time, from /usr/bin/time's "h:mm:ss" or "m:ss.ss".
    m = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): ([\d:.]+)", open(f"{out}/{name}").read())
    if not m: return float("nan")
    wall = 0.0
    for part in m.group(1).split(":"): wall = wall * 60 + float(part)
    return seconds / wall if wall > 0 else float("nan")
def cputime(name, seconds):
    t = open(f"{out}/{name}").read()
    u = re.search(r"User time \(seconds\): ([\d.]+)", t)
    s = re.search(r"System time \(seconds\): ([\d.]+)", t)
    return seconds / (float(u.group(1)) + float(s.group(1))) if u and s else float("nan")
frame = us(busy["BM_BusyFrame"])
step = us(busy["BM_BusyFrameBackendStep"]) * 50.0 / 60.0
load = us(bot["BM_LoadBundledScene"]) / 1000
silent = us(bot["BM_LoadBundledSceneSilent"]) / 1000 if "BM_LoadBundledSceneSilent" in bot else float("nan")
allocs_busy = busy['BM_BusyFrame']['allocs_per_frame']
allocs600 = bot['BM_BotLevelFrameAfter600s']['allocs_per_frame']
allocs2400 = bot['BM_BotLevelFrameAfter2400s']['allocs_per_frame']
rt600, cpu600, cpu2400 = realtime('time600.txt', 600.0), cputime('time600.txt', 600.0), cputime('time2400.txt', 2400.0)
bench600 = (1 / 60) / (us(bot['BM_BotLevelFrameAfter600s']) * 1e-6)
startup = us(bot['BM_StartupToFirstFrame']) / 1000
rss600, rss2400 = rss('time600.txt'), rss('time2400.txt')
# (figure, measured, target, met: True / False, or None where the target is not a number)
rows = [
    ("busy frame (game logic + physics)", f"{frame:.0f} us", "<= 250 us", frame <= 250),
    ("  ratio to the backend's own step", f"{frame / step:.2f}x ({step:.0f} us)", "as low as it goes", None),
    ("allocations per busy frame", f"{allocs_busy:.4f} (frees {busy['BM_BusyFrame']['frees_per_frame']:.4f})", "0", allocs_busy == 0),
    ("allocations per bot frame after 600 s", f"{allocs600:.6f}", "0", allocs600 == 0),
    ("allocations per bot frame after 2400 s", f"{allocs2400:.6f}", "0", allocs2400 == 0),
    ("bot play of 600 s from the start (cashlap, wall)", f"{rt600:.0f}x", ">= 2000x", rt600 >= 2000),
    ("  the same, per second of CPU time", f"{cpu600:.0f}x", ">= 2000x", cpu600 >= 2000),
    ("bot play of 2400 s, per second of CPU time", f"{cpu2400:.0f}x", ">= 2000x", cpu2400 >= 2000),
    ("bot frame after 600 s of play (benchmark, CPU)", f"{bench600:.0f}x", ">= 2000x", bench600 >= 2000),
    ("start-up to first frame (in process)", f"{startup:.1f} ms", "<= 150 ms", startup <= 150),
    ("start-up to first frame (whole program)", f"{first_ms} ms", "<= 150 ms", first_ms <= 150),
    ("peak RSS, 600 s bot run", f"{rss600:.1f} MB", "no growth", None),
    # Within 2 % (allocator noise) of the 600 s run's.
    ("peak RSS, 2400 s bot run", f"{rss2400:.1f} MB", "same as 600 s", rss2400 <= rss600 * 1.02),
    ("scene load of content/scene.json", f"{load:.1f} ms", "part of start-up", None),
    ("  sound synthesis share of the load", f"{100 * (load - silent) / load:.0f} %", "cache or defer if it dominates", None),
]
w0 = max(len(r[0]) for r in rows); w1 = max(len(r[1]) for r in rows)
print(f"{'figure':{w0}}  {'measured':{w1}}  target")
for r in rows:
    mark = "   MISSED" if r[3] is False else ""
    print(f"{r[0]:{w0}}  {r[1]:{w1}}  {r[2]}{mark}")
missed = sum(1 for r in rows if r[3] is False)
print(f"{missed} of {sum(1 for r in rows if r[3] is not None)} figures with a target missed it"
      if missed else "every figure with a target met it")
PY
