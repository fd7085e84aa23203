#!/usr/bin/env bash
# The larger robustness run: every generated case count of robust_tests
# multiplied by ROBUST_SCALE (default here 20), from ROBUST_SEED (default
# the suite's fixed seed; pass another to explore new cases).
#   scripts/robust-long.sh                 # scale 20
#   ROBUST_SCALE=100 ROBUST_SEED=7 scripts/robust-long.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target robust_tests
export ROBUST_SCALE=${ROBUST_SCALE:-20}
echo "robust_tests at scale $ROBUST_SCALE, seed ${ROBUST_SEED:-default}"
exec "$BUILD_DIR"/tests/robust_tests "$@"
