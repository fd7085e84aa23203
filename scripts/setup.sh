#!/usr/bin/env bash
# Installs what the build and the tests need (scripts/install-packages.sh),
# then configures and builds everything into build/ (or $BUILD_DIR) with the
# CMakePresets.json preset "dev", JOBS parallel jobs (all cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake --preset dev -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"
