#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, when any is missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libsdl1.2-dev libsdl-mixer1.2-dev zlib1g-dev libdeflate-dev libdevil-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libtinyxml-dev
  libgtest-dev libbenchmark-dev libbox2d-dev
  clang libclang-rt-dev ccache
  xvfb xauth xdotool zip unzip sox libsox-fmt-all imagemagick ttf-bitstream-vera python3 python3-pil
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi
