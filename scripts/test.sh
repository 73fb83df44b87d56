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
log="$build/ctest-output.log"
: >"$log"
setsid ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@" >"$log" 2>&1 </dev/null &
tests=$!
trap 'kill -TERM -- "-$tests" 2>/dev/null || true; wine_session_stop' EXIT
# What ctest prints, as it prints it, to its very end.
tail -n +1 --pid="$tests" -f "$log" &
shown=$!
wine_session_watch "$tests" "$log" &
watch=$!
status=0
wait "$tests" || status=$?
# The watch ends within a second of ctest, with a failure if it was the watch that ended it.
wait "$watch" || status=1
wait "$shown" || true
exit "$status"
