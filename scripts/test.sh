#!/usr/bin/env bash
# Fresh machine to test results: installs, builds, runs every test.
# The tests on pcsim first, then the end-to-end runs in DOSBox, DOSBox-X and
# the browser in real time, then FreeDOS on QEMU, each test once.  The one
# retry left is inside a DOSBox-X session whose WebAssembly dies on
# its own (the session starts again, tests/dosbox/dosbox_session.cpp); the
# summary counts those restarts, so that a rising rate shows.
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
ctest --output-on-failure -j"$JOBS" -L 'dosbox|dosboxx|browser' || status=$?
# Sessions say "DOSBox-X crashed (attempt n of 5)", the browser page "the page started it again N time(s)".
restarts=$( { grep -h "DOSBox-X crashed (attempt" Testing/Temporary/LastTest.log | sed 's/.*/1/'
              grep -ho "the page started it again [0-9]*" Testing/Temporary/LastTest.log | sed 's/.* //'
            } 2>/dev/null | awk '{ n += $1 } END { print n + 0 }' || true)
ctest --output-on-failure -j"$JOBS" -L 'freedos' || status=$?
echo "DOSBox-X started again after its emulator died (sessions and the page): ${restarts:-0}"
exit $status
