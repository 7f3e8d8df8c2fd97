#!/usr/bin/env bash
# Builds merel as players get it (optimised, the C library's allocator, no
# sanitizer) and runs the games that check the resident memory it keeps:
# texts in a new look every frame, a new CG every frame, a screen of large
# characters taken down, each beside the same game holding still. Each
# prints its figures; the sanitized test command skips them.
#   scripts/memory-check.sh             all of them
#   scripts/memory-check.sh -R CG       extra arguments go to ctest
# MEREL_JOBS=N limits the build to N parallel jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/memory

"$here/scripts/install-deps.sh"
unity=()
if [ -n "${MEREL_UNITY:-}" ] || [ ! -e "$build/CMakeCache.txt" ]; then
  unity=(-DMEREL_UNITY="${MEREL_UNITY:-ON}")
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    "${unity[@]}" >/dev/null
cmake --build "$build" --target merel_tests_host ${MEREL_JOBS:+-j "$MEREL_JOBS"}
cd "$build"
# The games run side by side and each takes its time: one check at a time.
ctest --output-on-failure --verbose -L memory "$@"
