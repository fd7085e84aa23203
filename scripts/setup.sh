#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages) and configures
# and builds everything into build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages: compiler and build, the CPU emulator behind the simulated
# PC, image libraries, the VGA console fonts the simulated PC loads, DOSBox
# and a virtual display for the end-to-end runs and screenshots, and the
# command-line parser of the cursor tool.
PACKAGES=(g++ cmake make pkg-config libgtest-dev libunicorn-dev libpng-dev libgif-dev zlib1g-dev
          console-setup-linux dosbox xvfb xauth xfonts-base xdotool libcli11-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Run as root:"
    echo "  apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
