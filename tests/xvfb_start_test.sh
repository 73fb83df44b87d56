#!/usr/bin/env bash
# Builds that start their X displays at the same moment get one display each, and a build stops
# only the display it started: a remembered pid that the system has given to another process
# is left alone. Each "build" here is a scratch folder of the test's own.
set -euo pipefail
scripts="$1"
work="$(mktemp -d /tmp/glowmarkers-xvfb.XXXXXX)"
other=""
cleanup() {
  local b
  for b in "$work"/b*; do [ -d "$b" ] && "$scripts/xvfb-start" --stop "$b" >/dev/null 2>&1 || true; done
  [ -z "$other" ] || kill "$other" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$scripts/wine-session.sh"

passed=0
failed=0
check() {
  if [ "$1" = ok ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "$2"; fi
}

# Four builds at once.
for i in 1 2 3 4; do
  mkdir -p "$work/b$i"
  "$scripts/xvfb-start" "$work/b$i" >"$work/b$i.name" 2>&1 &
done
wait
names="$(cat "$work"/b?.name | sort)"
[ "$(echo "$names" | grep -c '^:[0-9][0-9]*$')" -eq 4 ] && [ "$(echo "$names" | sort -u | wc -l)" -eq 4 ] && check ok ||
  check no "four builds did not get four displays: $names"
# Each name is a display that answers: its socket is there.
for i in 1 2 3 4; do
  n="$(cat "$work/b$i.name")"
  [ -S "/tmp/.X11-unix/X${n#:}" ] || { check no "build $i's display $n has no socket"; continue; }
  check ok
done
# A second call finds the running one.
[ "$("$scripts/xvfb-start" "$work/b1")" = "$(cat "$work/b1.name")" ] && check ok || check no "a second call started another display"

# Stopping stops that build's Xvfb and nothing else.
read -r pid1 _ <"$work/b1/xvfb.pid"
read -r pid2 _ <"$work/b2/xvfb.pid"
"$scripts/xvfb-start" --stop "$work/b1"
timeout 5 tail --pid="$pid1" -f /dev/null 2>/dev/null || true
! kill -0 "$pid1" 2>/dev/null && kill -0 "$pid2" 2>/dev/null && check ok || check no "--stop did not stop its own display alone"

# A remembered pid whose process is another one now (another start time) is not stopped.
sleep 300 &
other=$!
echo "$other 1" >"$work/b1/xvfb.pid"
echo ":1" >"$work/b1/xvfb.display"
"$scripts/xvfb-start" --stop "$work/b1"
kill -0 "$other" 2>/dev/null && check ok || check no "--stop ended a process that only has the pid its display had"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
