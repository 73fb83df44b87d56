#!/usr/bin/env bash
# wine-run opens a program's windows on the caller's DISPLAY, and on the build's hidden display
# when there is none or when the build's scripts ask for theirs (GLOWMARKERS_OWN_DISPLAY=1).
# The display a program runs on is the one Wine passes into its environment.
set -euo pipefail
scripts="$1"
build="$2"
work="$(mktemp -d /tmp/glowmarkers-display.XXXXXX)"
trap '"$scripts/xvfb-start" --stop "$work" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
# A developer's desktop: a display of this test's own.
desktop="$("$scripts/xvfb-start" "$work")"
hidden="$("$scripts/xvfb-start" "$build")"
[ "$desktop" != "$hidden" ] || { echo "the test's display is the build's: $desktop"; exit 1; }
seen() { "$build/wine-run" cmd /c echo %DISPLAY% </dev/null 2>/dev/null | tr -d '\r'; }
failed=0
expect() {
  [ "$2" = "$3" ] || { echo "$1: the program ran on '$2', not on '$3'"; failed=1; }
}
expect "with the caller's DISPLAY" "$(unset GLOWMARKERS_OWN_DISPLAY; DISPLAY="$desktop" seen)" "$desktop"
expect "with the build's display asked for" "$(GLOWMARKERS_OWN_DISPLAY=1 DISPLAY="$desktop" seen)" "$hidden"
expect "with no DISPLAY" "$(unset GLOWMARKERS_OWN_DISPLAY DISPLAY; seen)" "$hidden"
exit "$failed"
