#!/usr/bin/env bash
# The benchmark (docs/bench.md).  Builds, prints the exact pcsim figures (and
# writes them into $BUILD_DIR/bench/figures.md, as every run of the bench
# does); then runs the pcsim and host test round with PCSIM_STACK_LOG set,
# for the private stack's deepest use over every run (timed: its seconds are
# a row), and prints the figures of whole runs, DOSBox's resident block among
# them.  Ends with status 1 when a figure is past its limit (bench/limits.h),
# naming it.
#
#   scripts/bench.sh              everything
#   scripts/bench.sh --no-dosbox  without the DOSBox rows
#   scripts/bench.sh --exact      only the exact figures (a second)
#
# JOBS sets the parallel jobs (all cores unless told).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
exact_only=0 runs_args=()
for a in "$@"; do
  case "$a" in
    --exact) exact_only=1 ;;
    --no-dosbox) runs_args+=(--no-dosbox) ;;
    *) echo "usage: scripts/bench.sh [--exact | --no-dosbox]" >&2; exit 2 ;;
  esac
done
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake --preset dev -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" >/dev/null
status=0
"$BUILD_DIR/bench/bench" || status=$?
[ "$exact_only" = 0 ] || exit $status
echo
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s%N)
(cd "$BUILD_DIR" && PCSIM_STACK_LOG="$log" ctest -LE 'dosbox|dosboxx|browser|freedos' -j"$JOBS" >/dev/null) ||
    echo "(some pcsim tests failed; the stack figure covers the runs that took place)" >&2
tenths=$(( ($(date +%s%N) - start) / 100000000 ))
"$BUILD_DIR/bench/bench" --runs --stack-log "$log" --round "$((tenths / 10)).$((tenths % 10))" "$JOBS" \
    ${runs_args[@]+"${runs_args[@]}"} || status=$?
exit $status
