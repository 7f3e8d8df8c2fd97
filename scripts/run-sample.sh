#!/usr/bin/env bash
# Builds merel and the sample game, then runs the game. Where there is no
# display it runs headless with the switch "C": no boxes, and the notices
# and the log go to standard output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMEREL_TESTS=OFF >/dev/null
cmake --build "$build"

args=("$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=offscreen
  # No sound card either: SDL's dummy driver takes the mix and drops it.
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  if [ ${#args[@]} -eq 0 ]; then
    args=(-C=1)
    # The log goes to standard output under -C=1; its copy for a debugger,
    # on standard error, is kept in a file instead of printed twice.
    echo "merel: running the sample game headless; debugger log in $build/samples/debug.log" >&2
    exec 2>"$build/samples/debug.log"
  fi
fi
cd "$build/samples/game"
exec "$build/bin/merel" "${args[@]}"
