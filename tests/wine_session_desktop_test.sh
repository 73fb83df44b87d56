#!/usr/bin/env bash
# A fresh Wine session has its desktop up before its first program starts. Wine's desktop
# process is started by whichever program first opens a window, and inherits that program's
# output: were it a test's program, ctest would wait for the end of that output as long as the
# session lasts. The session here is one of its own, in a prefix and on a display of its own.
set -euo pipefail
scripts="$1"
build="$2"
work="$(mktemp -d /tmp/glowmarkers-desktop.XXXXXX)"
session="$work/build"
mkdir -p "$session"
remove_work() {
  [ ! -x "$session/wine-run" ] || "$session/wine-run" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap remove_work EXIT
sed -e "s|@GLOWMARKERS_WINEPREFIX@|$session/wineprefix|" -e "s|@GLOWMARKERS_SCRIPTS@|$scripts|" \
  -e "s|@GLOWMARKERS_BINARY_DIR@|$session|" "$scripts/wine-run.in" >"$session/wine-run"
chmod +x "$session/wine-run"

source "$scripts/wine-session.sh"
wine_session_start "$session"
trap 'wine_session_stop; remove_work' EXIT

failed=0
if ! wine_session_desktop_runs; then
  echo "the session has started, and its prefix has no desktop yet"
  failed=$((failed + 1))
fi
# The session's first program: a picture from the preview, its output read through a pipe, as
# ctest reads a test's. The pipe ends when the program does.
cd "$work"
if ! timeout 60 bash -c '"$1/wine-run" "$2/GlowmarkersPreview.exe" --out first.png 2>&1 | cat >/dev/null' _ \
  "$session" "$build/bin"; then
  echo "the output of the session's first program did not end with it"
  failed=$((failed + 1))
fi
if [ ! -s first.png ]; then
  echo "the session's first program drew no picture"
  failed=$((failed + 1))
fi
echo "$((3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
