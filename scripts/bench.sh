#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; each prints its ratios
# against the reference measured in the same run.
#   scripts/bench.sh [folder] [benchmark args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/bench

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEREL_TESTS=OFF -DMEREL_BENCH=ON >/dev/null
cmake --build "$build"
folder=${1:-}
[ $# -gt 0 ] && shift
for exe in "$build"/bin/merel-bench-*; do
  [ -z "$folder" ] || [ "$exe" = "$build/bin/merel-bench-$folder" ] || continue
  echo "== $(basename "$exe")"
  "$exe" "$@"
done
