#!/usr/bin/env bash
# Builds merel and the sample game, then runs the game (headless when there is
# no display).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMEREL_TESTS=OFF >/dev/null
cmake --build "$build"

if [ ! -x "$build/bin/merel" ]; then
  echo "merel cannot run a game yet: the host application (program entry, main system and" >&2
  echo "main window) is not built, so there is no merel executable to start the sample game." >&2
  exit 2
fi
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export SDL_VIDEODRIVER=offscreen
cd "$build/samples/game"
exec "$build/bin/merel" "$@"
