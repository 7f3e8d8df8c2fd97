#!/usr/bin/env bash
# Builds merel with AddressSanitizer and UBSan and runs every test.
#   scripts/test.sh              all tests
#   scripts/test.sh -L vm        extra arguments go to ctest
# MEREL_JOBS=N limits the build and the test run to N parallel jobs.
# MEREL_UNITY=ON compiles the libraries and tests in batches (.ci/run sets
# it: a build from scratch takes less time); given or not, it is passed on
# every run, so that a developer's build/test goes back to one object per
# source.
# -g1 keeps the line tables the sanitizers' stack traces need (file:line)
# and drops the variables' descriptions, which cost a quarter of the
# compile time and most of the link's input. -Og compiles the sanitized
# libraries in 60 % of -O1's time, and the tests run about as fast (a few
# per cent slower); the test programs themselves build at -O0.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/test

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMEREL_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DMEREL_UNITY="${MEREL_UNITY:-OFF}" >/dev/null
cmake --build "$build" ${MEREL_JOBS:+-j "$MEREL_JOBS"}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "${MEREL_JOBS:-$(nproc)}" "$@"
