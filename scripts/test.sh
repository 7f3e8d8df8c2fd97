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
# A fresh folder is also compiled by clang, unoptimised: g++ takes twice
# clang's time over the sanitized code, and clang's optimiser spends minutes
# on the script machine's dispatch loop, more than the tests gain at run
# time. A folder configured before keeps its compiler and flags (a
# developer's g++ build with "-Og -g1" runs the tests in three quarters of
# the time, and keeps the code clean for both compilers). -g1 keeps the
# line tables the sanitizers' stack traces need (file:line) and drops the
# variables' descriptions.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/test

"$here/scripts/install-deps.sh"
config=()
if [ -n "${MEREL_UNITY:-}" ] || [ ! -e "$build/CMakeCache.txt" ]; then
  config=(-DMEREL_UNITY="${MEREL_UNITY:-ON}")
fi
if [ ! -e "$build/CMakeCache.txt" ]; then
  config+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
           -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1")
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMEREL_SANITIZE=ON "${config[@]}" >/dev/null
cmake --build "$build" ${MEREL_JOBS:+-j "$MEREL_JOBS"}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "${MEREL_JOBS:-$(nproc)}" "$@"
