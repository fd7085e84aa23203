#!/usr/bin/env bash
# Builds everything and prints the benchmark table: resident footprint in
# conventional and upper memory, instructions and stack per hook (pcsim),
# the resident block in DOSBox with and without upper memory; then KESTLAN's
# editor: instructions a key and a preview tick, memory it asks DOS for.  The private
# stack's deepest use comes from every run of the pcsim and host test round
# (timed, its seconds are the first row), each machine logging the lowest
# offset written near SP (PCSIM_STACK_LOG).  JOBS sets the parallel jobs.
# Pass --no-dosbox to leave the DOSBox rows out.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake --preset dev -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s%N)
(cd "$BUILD_DIR" && PCSIM_STACK_LOG="$log" ctest -LE 'dosbox|dosboxx|browser|freedos' -j"$JOBS" >/dev/null) ||
    echo "(some pcsim tests failed; the stack figure covers the runs that took place)" >&2
tenths=$(( ($(date +%s%N) - start) / 100000000 ))
round="$((tenths / 10)).$((tenths % 10))"
"$BUILD_DIR/bench/vortel_bench" --stack-log "$log" --round "$round" "$JOBS" "$@"
echo
"$BUILD_DIR/bench/kestlan_bench"
