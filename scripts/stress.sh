#!/usr/bin/env bash
# The test command under load: runs it RUNS times in a row in this checkout while a second copy
# of the source (the committed HEAD, cloned into build-stress-load/) runs its own test command
# again and again beside it, so that every core is busy. Each run's output is kept in
# build-stress/run-N.log; the last line counts the runs that passed and failed.
#
#   bash scripts/stress.sh [RUNS]                    30 by default
#   STRESS_CPUS=0,1 bash scripts/stress.sh 10        both on two cores only (taskset)
#
# A run that fails or hangs is a defect of the suite or of the product: read its log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-30}"
pin=()
[ -z "${STRESS_CPUS:-}" ] || pin=(taskset -c "$STRESS_CPUS")
logs="$root/build-stress"
load="$root/build-stress-load"
mkdir -p "$logs"
rm -f "$logs/stop"

# The load: a clone of the committed source, its own build, prefix and display.
if [ ! -d "$load/.git" ]; then
  git clone -q "$root" "$load"
else
  git -C "$load" fetch -q "$root" HEAD && git -C "$load" reset -q --hard FETCH_HEAD
fi
"${pin[@]}" bash "$load/scripts/build.sh" >"$logs/load-build.log" 2>&1
(
  i=0
  while [ ! -e "$logs/stop" ]; do
    i=$((i + 1))
    "${pin[@]}" bash "$load/scripts/test.sh" >"$logs/load-$i.log" 2>&1 || echo "load run $i failed (see $logs/load-$i.log)"
  done
) &
loader=$!
stop_load() {
  touch "$logs/stop"
  wait "$loader" 2>/dev/null || true
}
trap stop_load EXIT

passed=0
failed=0
for i in $(seq 1 "$runs"); do
  started=$SECONDS
  if "${pin[@]}" bash "$root/scripts/test.sh" >"$logs/run-$i.log" 2>&1; then
    passed=$((passed + 1))
    echo "run $i: passed in $((SECONDS - started)) s"
  else
    failed=$((failed + 1))
    echo "run $i: FAILED in $((SECONDS - started)) s (see $logs/run-$i.log)"
  fi
done
echo "stress: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
