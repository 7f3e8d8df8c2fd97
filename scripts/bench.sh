#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; each prints its ratios
# against the reference measured in the same run.
#   scripts/bench.sh [folder] [benchmark args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/bench

"$here/scripts/install-deps.sh"
# What only the benchmarks use: the references they are measured against
# (ffmpeg decodes the MPEG-1 clip the movie decoder is compared with; Dear
# ImGui's draw list builds the sprite frame's quads; LuaJIT's interpreter
# runs the script machine's programs).
bench_packages=(libpixman-1-dev ffmpeg libimgui-dev libturbojpeg0-dev libluajit-5.1-dev)
missing=()
for p in "${bench_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
  run apt-get update -qq
  DEBIAN_FRONTEND=noninteractive run apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEREL_TESTS=OFF -DMEREL_BENCH=ON >/dev/null
cmake --build "$build"
folder=${1:-}
[ $# -gt 0 ] && shift
for exe in "$build"/bin/merel-bench-*; do
  [ -z "$folder" ] || [ "$exe" = "$build/bin/merel-bench-$folder" ] || continue
  echo "== $(basename "$exe")"
  "$exe" "$@"
done
