#!/usr/bin/env bash
# Fresh machine to test results: installs, builds, runs every test.
# The tests on pcsim are exact and run once.  The end-to-end runs in DOSBox,
# DOSBox-X and the browser run in real time, typed at and timed by the
# clock, and a machine loaded by everything else at once can now and then
# make one miss its moment (DOSBox-X's WebAssembly also dies now and then on
# its own): each of those gets up to three tries.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}   # parallel tests (and build jobs in setup.sh)
cd "$BUILD_DIR"
if [ $# -gt 0 ]; then
  exec ctest --output-on-failure -j"$JOBS" "$@"
fi
status=0
ctest --output-on-failure -j"$JOBS" -LE 'dosbox|dosboxx|freedos|browser' || status=$?
ctest --output-on-failure -j"$JOBS" -L 'dosbox|dosboxx|freedos|browser' --repeat until-pass:3 || status=$?
exit $status
