#!/usr/bin/env bash
# A run whose Wine server ends under it fails within seconds, naming the tests it was running,
# and ends them; a run whose server lives is left alone. The "server" here is a process of the
# test's own, remembered as the session remembers its server, so nothing of any real session
# is touched.
set -euo pipefail
scripts="$1"
work="$(mktemp -d /tmp/glowmarkers-watch.XXXXXX)"
server=""
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$scripts/wine-session.sh"
wine_session_build="$work"

passed=0
failed=0
check() {
  if [ "$1" = ok ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "$2"; fi
}

# A stand-in for ctest: a process group that says two tests started and one finished, with a
# test that runs on.
start_run() {
  setsid bash -c 'echo "      Start  1: Fake.Hangs"; echo "      Start 12: Fake.Passes";
    echo " 1/2 Test #12: Fake.Passes ....   Passed    0.01 sec"; sleep "$1" & wait' _ "$1" >"$work/log" 2>&1 &
  run=$!
}

# The server lives and the run ends by itself: the watch ends too, and says nothing.
sleep 300 &
server=$!
echo "$server $(wine_session_id "$server")" >"$work/wineserver.pid"
start_run 1
status=0
wine_session_watch "$run" "$work/log" 2>"$work/said" || status=$?
wait "$run" || true
[ "$status" -eq 0 ] && [ ! -s "$work/said" ] && check ok || check no "a run whose server lived was failed: $(cat "$work/said")"

# The server ends while a test runs: within a few seconds the watch fails, names the running
# test and not the finished one, and ends the run's whole group.
start_run 300
sleep 0.5
tested="$(pgrep -g "$run" -x sleep || true)"
began=$SECONDS
(sleep 1; kill "$server") &
status=0
timeout 30 bash -c 'source "$1/wine-session.sh"; wine_session_build="$2"; wine_session_watch "$3" "$2/log"' _ \
  "$scripts" "$work" "$run" 2>"$work/said" || status=$?
server=""
[ "$status" -eq 1 ] && check ok || check no "the watch ended with $status, not 1, when the server ended"
[ $((SECONDS - began)) -le 10 ] && check ok || check no "the watch took $((SECONDS - began)) s to see the server gone"
grep -q "tests running when it ended: Fake.Hangs" "$work/said" && ! grep -q "Fake.Passes" "$work/said" && check ok ||
  check no "the watch did not name the running test alone: $(cat "$work/said")"
# The run's process is this script's child: reaped, it is gone; its test is nobody's child here.
timeout 5 tail --pid="$tested" -f /dev/null 2>/dev/null || true
wait "$run" 2>/dev/null || true
if [ -n "$tested" ] && ! kill -0 "$tested" 2>/dev/null && ! kill -0 "$run" 2>/dev/null; then
  check ok
else
  check no "the run's tests were left running (sleep ${tested:-not found})"
  kill -TERM -- "-$run" 2>/dev/null || true
fi

# A pid that the system has given to another process is no server: the start time differs.
sleep 300 &
server=$!
echo "$server 1" >"$work/wineserver.pid"
! wine_session_server_runs && check ok || check no "a process with another start time was taken for the server"
echo "$server $(wine_session_id "$server")" >"$work/wineserver.pid"
wine_session_server_runs && check ok || check no "the remembered server was not found running"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
