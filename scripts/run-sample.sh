#!/usr/bin/env bash
# Builds merel and the sample game, then runs the game. Where there is no
# display it runs headless with the switch "C": no boxes, and the notices
# and the log go to standard output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release

"$here/scripts/install-deps.sh"
# A fresh build folder compiles in batches (MEREL_UNITY), which takes a
# fraction of the time from scratch; a folder configured before keeps its
# choice unless MEREL_UNITY says otherwise.
unity=()
if [ -n "${MEREL_UNITY:-}" ] || [ ! -e "$build/CMakeCache.txt" ]; then
  unity=(-DMEREL_UNITY="${MEREL_UNITY:-ON}")
fi
# -g1 keeps the line tables a crash's stack trace needs and drops the
# variables' descriptions, a good part of an optimised compile's time.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DMEREL_TESTS=OFF "${unity[@]}" >/dev/null
# Only the program and the sample (with the tools that make its data).
cmake --build "$build" --target merel sample_game sample_game_debug

args=("$@")
game=game
log=
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=offscreen
  # No sound card either: SDL's dummy driver takes the mix and drops it.
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  if [ ${#args[@]} -eq 0 ]; then
    args=(-C=1)
    # With nobody to close the window, the game runs in debug mode: it
    # writes its facts to the log and ends after its scene.
    game=game-debug
    # The log goes to standard output under -C=1; its copy for a debugger,
    # on standard error, is kept in a file instead of printed twice.
    log=$build/samples/debug.log
    echo "merel: running the sample game headless; debugger log in $log" >&2
  fi
fi
cd "$build/samples/$game"
marker=$(mktemp)
status=0
if [ -n "$log" ]; then
  "$build/bin/merel" "${args[@]}" 2>"$log" || status=$?
  # The line that tells why merel ended as it did is no copy of the log:
  # it reaches the terminal as well.
  grep '^merel: ' "$log" >&2 || true
else
  "$build/bin/merel" "${args[@]}" || status=$?
fi
# The game saves one frame as a BMP file in its save folder, which lies
# under the documents folder, the application-data folder or the game
# folder, as the install settings choose; find fails on the ones that do
# not exist.
frame=$(find "${XDG_DOCUMENTS_DIR:-$HOME/Documents}/MerelSoft/MerelSample" \
             "${XDG_DATA_HOME:-$HOME/.local/share}/MerelSoft/MerelSample" "$build/samples/$game" \
             -name SampleFrame.bmp -newer "$marker" 2>/dev/null | head -n 1 || true)
rm -f "$marker"
if [ -n "$frame" ]; then
  echo "merel: the sample saved a frame as $frame"
fi
exit "$status"
