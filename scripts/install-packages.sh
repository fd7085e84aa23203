#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the DOSBox runs
# need, where they are missing: with apt-get when run as root, otherwise it
# prints the one apt-get line to run and fails; then the npm packages pinned
# in package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiler and build, the CPU emulator behind the simulated PC, image
# libraries, the VGA console fonts the simulated PC loads, DOSBox and a
# virtual display for the end-to-end runs and screenshots, QEMU and mtools
# for the FreeDOS runs, the command-line parser of the cursor tool, Chromium
# for the browser page's test, git (it lists the files of the FreeDOS
# package's SOURCES.ZIP), and clang with its linker, which build the
# 8-line rule (common/frame8.h) for the page as WebAssembly. Node and npm
# (for DOSBox-X and the page) come from Debian only where no node is on the
# machine: Debian's npm package conflicts with a node installed otherwise.
PACKAGES=(g++ cmake make pkg-config libgtest-dev libunicorn-dev libpng-dev libgif-dev zlib1g-dev
          console-setup-linux dosbox xvfb xauth xfonts-base xdotool qemu-system-x86 mtools libcli11-dev
          chromium git clang lld)
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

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

# The npm packages pinned in package-lock.json (DOSBox-X as WebAssembly, the
# browser player, the DevTools client of the page's test), installed again
# only when the lock file changed since the last install.
if ! cmp -s package-lock.json node_modules/.vk-installed-lock 2>/dev/null; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json node_modules/.vk-installed-lock
fi
