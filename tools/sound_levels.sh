#!/usr/bin/env bash
# Prints the peak and RMS level (dBFS) of every synthesised sound of the bundled scene, with
# sox.   tools/sound_levels.sh            the clips as the scene has them
#        tools/sound_levels.sh --calibrate  measures every clip at a fixed low gain and writes
#                                           tools/sound_peaks.json, from which make_scene.py
#                                           sets each recipe's gain; then regenerates the scene
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh >&2
# sox measures the clips; installed as tools/deps.sh installs the rest (as root directly,
# through sudo otherwise), only when missing.
if ! dpkg -s sox >/dev/null 2>&1; then
  echo "Installing: sox" >&2
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    sox >&2
fi
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/release --target cashlap-sounds >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

measure() {  # DIR -> "name peak_dB rms_dB peak_linear" lines
  for f in "$1"/*.wav; do
    stats=$(sox "$f" -n stats 2>&1)
    pk=$(awk '/^Pk lev dB/ {print $4}' <<<"$stats")
    rms=$(awk '/^RMS lev dB/ {print $4}' <<<"$stats")
    lin=$(awk '/^Min level/ {lo = -$3} /^Max level/ {hi = $3} END {print (lo > hi ? lo : hi)}' <<<"$stats")
    printf '%s %s %s %s\n' "$(basename "$f" .wav)" "$pk" "$rms" "$lin"
  done
}

if [ "${1:-}" = "--calibrate" ]; then
  CASHLAP_SOUND_CALIBRATE=1 python3 tools/make_scene.py "$tmp/scene.json" >/dev/null
  build/release/app/cashlap-sounds "$tmp/scene.json" "$tmp/wav" >/dev/null
  measure "$tmp/wav" | python3 -c '
import json, sys
gain = 0.25
peaks = {}
for line in sys.stdin:
    name, pk, rms, lin = line.split()
    peaks[name] = {"peak": round(float(lin) / gain, 5),
                   "rms": round(10 ** (float(rms) / 20) / gain, 5)}
json.dump(peaks, open("tools/sound_peaks.json", "w"), indent=1, sort_keys=True)
print("wrote tools/sound_peaks.json (%d clips)" % len(peaks))'
  python3 tools/make_scene.py
  exit 0
fi

build/release/app/cashlap-sounds content/scene.json "$tmp/wav" >/dev/null
printf '%-18s %9s %9s\n' clip "peak dB" "RMS dB"
measure "$tmp/wav" | while read -r name pk rms lin; do
  printf '%-18s %9s %9s\n' "$name" "$pk" "$rms"
done
