#!/usr/bin/env bash
# Installs the Debian packages merel needs to build, test and run, and only
# those that are missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev fonts-ipafont
  libcurl4-openssl-dev libssl-dev libffi-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  liblua5.4-dev
  libxtst-dev xvfb x11-apps x11-utils xdotool openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
run apt-get update -qq
run apt-get install -y -qq --no-install-recommends "${missing[@]}"
