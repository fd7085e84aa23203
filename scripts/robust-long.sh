#!/usr/bin/env bash
# The larger robustness run: every generated case count of robust_tests
# multiplied by ROBUST_SCALE (default here 20), from ROBUST_SEED (default
# the suite's fixed seed; pass another to explore new cases).
#   scripts/robust-long.sh                 # scale 20, one process
#   ROBUST_SCALE=100 ROBUST_SEED=7 scripts/robust-long.sh
#   ROBUST_JOBS=8 ROBUST_SCALE=35 scripts/robust-long.sh
# The wall time and peak resident set of the test process are printed at the
# end; with ROBUST_JOBS above 1 every test runs in a process of its own, that
# many at once, and each one's figures are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake --preset dev -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target robust_tests
export ROBUST_SCALE=${ROBUST_SCALE:-20}
JOBS=${ROBUST_JOBS:-1}
BIN="$BUILD_DIR"/tests/robust_tests
echo "robust_tests at scale $ROBUST_SCALE, seed ${ROBUST_SEED:-default}"
# Debian's "time" package measures the test processes; without it only the results show.
TIMER=/usr/bin/time
[ -x "$TIMER" ] || TIMER=
if [ "$JOBS" -le 1 ]; then
  [ -n "$TIMER" ] || exec "$BIN" "$@"
  exec "$TIMER" -f "robust_tests: %e s wall, peak resident set %M KB" "$BIN" "$@"
fi

# Test names from the listing: "Suite." lines, then indented test names
# (a parameter comment after '#' is dropped).
tests=$("$BIN" --gtest_list_tests | awk '/^[^ ]/ && /\.$/ {s=$1; next} /^  / {print s $1}')
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$(date +%s)
printf '%s\n' $tests | xargs -P "$JOBS" -I{} sh -c \
  'f="$2/$(echo "$1" | tr / _)"; echo "-" >"$f.time"
   if [ -n "$3" ]; then "$3" -f "%e s, peak %M KB" -o "$f.time" "$0" --gtest_filter="$1" >"$f.log" 2>&1
   else "$0" --gtest_filter="$1" >"$f.log" 2>&1; fi' "$BIN" {} "$logs" "$TIMER" || true
status=0
for t in $tests; do
  f="$logs/$(echo "$t" | tr / _)"
  if grep -q '^\[  PASSED  \] 1 test' "$f.log"; then result=passed; else result=FAILED; status=1; fi
  printf '%-75s %-7s %s\n' "$t" "$result" "$(tail -n1 "$f.time")"
  grep -h '^\[ figures  \]' "$f.log" || true
  [ "$result" = passed ] || tail -n 40 "$f.log"
done
echo "wall time $(( $(date +%s) - start )) s for all, $JOBS at once"
exit $status
