#!/usr/bin/env bash
# Builds everything and prints the benchmark table: resident footprint,
# instructions and stack per hook (pcsim), resident block in DOSBox.
# Pass --no-dosbox to leave the DOSBox rows out.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target vortel_bench >/dev/null
"$BUILD_DIR/bench/vortel_bench" "$@"
