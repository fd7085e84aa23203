#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the DOSBox runs
# need, where they are missing: with apt-get when run as root, otherwise it
# prints the one apt-get line to run and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiler and build, the CPU emulator behind the simulated PC, image
# libraries, the VGA console fonts the simulated PC loads, DOSBox and a
# virtual display for the end-to-end runs and screenshots, and the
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
