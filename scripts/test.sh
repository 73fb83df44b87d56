#!/usr/bin/env bash
# The whole test suite: builds if needed, then runs every test under Wine with ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Absolute: the scripts change into it, and the Wine session keeps it.
build="$(realpath -m "${BUILD_DIR:-$root/build}")"
bash "$root/scripts/build.sh"
# One Wine server for the whole run, with the prefix and the display up before the clock starts.
source "$root/scripts/wine-session.sh"
wine_session_start "$build"
cd "$build"
# JOBS limits the tests run at once too; the arguments go to ctest (-R NAME runs the tests whose
# names match).
# ctest's output is kept beside the build too, so that a run that loses the Wine server can
# name the tests it was running. ctest leads a process group of its own, with every test in it,
# so that the whole run can be ended and nothing of it is left behind: by a lost server, by
# Ctrl-C, by a failure of this script.
tests=""
log="$build/ctest-output.log"
server_log="$build/wineserver.log"
# Wine's server crashing (a segmentation fault of Wine 8.0's wineserver under this load, which
# wine-session writes into wineserver.log) is no test's failure: the run is made once more, in a
# fresh session. A second crash, or any test's failure, fails the run.
crashes() {
  local n
  n="$(grep -cE 'Segmentation fault|wineserver crashed' "$server_log" 2>/dev/null)" || true
  echo "${n:-0}"
}
run_tests() {
  : >"$log"
  setsid ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@" >"$log" 2>&1 </dev/null &
  tests=$!
  trap 'kill -TERM -- "-$tests" 2>/dev/null || true; wine_session_stop' EXIT
  # What ctest prints, as it prints it, to its very end.
  tail -n +1 --pid="$tests" -f "$log" &
  local shown=$! watch status=0
  wine_session_watch "$tests" "$log" &
  watch=$!
  wait "$tests" || status=$?
  # The watch ends within a second of ctest, with a failure if it was the watch that ended it.
  lost=0
  wait "$watch" || { status=1; lost=1; }
  wait "$shown" || true
  return "$status"
}
before="$(crashes)"
status=0
run_tests "$@" || status=$?
if [ "$lost" -eq 1 ] && [ "$(crashes)" -gt "$before" ]; then
  echo "test.sh: Wine's own server crashed during the run (see wineserver.log): the tests run once more, in a fresh Wine session" >&2
  wine_session_stop
  wine_session_start "$build"
  cd "$build"
  status=0
  run_tests "$@" || status=$?
fi
exit "$status"
