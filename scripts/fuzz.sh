#!/usr/bin/env bash
# Runs one fuzz target for a while under AddressSanitizer and UBSan.
#   scripts/fuzz.sh <target> [seconds] [libFuzzer options...]
#   e.g. scripts/fuzz.sh FileImageAnalyser 300
#   A target that logs every file it refuses runs quieter with -close_fd_mask=2
#   (libFuzzer keeps its own output and the sanitizers' reports).
# Targets are the file names in fuzz/. Findings land in build/fuzz/findings/<target>.
# MEREL_JOBS=N limits the build to N parallel jobs (on a shared machine).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
build=$here/build/fuzz

"$here/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMEREL_FUZZ=ON -DMEREL_SANITIZE=ON -DMEREL_TESTS=OFF >/dev/null
cmake --build "$build" --target "fuzz-$target" ${MEREL_JOBS:+-j "$MEREL_JOBS"}

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
seeds=()
[ -d "$here/fuzz/corpus/$target" ] && seeds=("$here/fuzz/corpus/$target")
exec "$build/bin/fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" "$@" "$corpus" "${seeds[@]}"
