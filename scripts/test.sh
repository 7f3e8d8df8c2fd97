#!/usr/bin/env bash
# Builds merel with AddressSanitizer and UBSan and runs every test.
#   scripts/test.sh              all tests
#   scripts/test.sh -L vm        extra arguments go to ctest
# MEREL_JOBS=N limits the build and the test run to N parallel jobs.
# A fresh build folder compiles the libraries and tests in batches
# (MEREL_UNITY=ON), which takes a fraction of the time from scratch; a
# folder configured before keeps its choice (a developer's build/test,
# configured with -DMEREL_UNITY=OFF, keeps one object per source, so that a
# missing include still fails there). MEREL_UNITY=ON or OFF picks anew.
# -g1 keeps the line tables the sanitizers' stack traces need (file:line)
# and drops the variables' descriptions, which cost a quarter of the
# compile time and most of the link's input. -Og compiles the sanitized
# libraries in 60 % of -O1's time, and the tests run about as fast (a few
# per cent slower); the test programs themselves build at -O0.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/test

"$here/scripts/install-deps.sh"
unity=()
if [ -n "${MEREL_UNITY:-}" ] || [ ! -e "$build/CMakeCache.txt" ]; then
  unity=(-DMEREL_UNITY="${MEREL_UNITY:-ON}")
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMEREL_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" "${unity[@]}" >/dev/null
cmake --build "$build" ${MEREL_JOBS:+-j "$MEREL_JOBS"}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "${MEREL_JOBS:-$(nproc)}" "$@"
