#!/usr/bin/env bash
# wine-run ends with the program's own exit code and runs it in the caller's folder, for a
# program named by its path and for one Windows finds by its name.
set -euo pipefail
build="$1"
work="$(mktemp -d /tmp/glowmarkers-status.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a folder"
cd "$work/a folder"
failed=0
status=0
"$build/wine-run" --no-display cmd /c "exit 7" </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 7 ] || { echo "cmd /c exit 7 ended with $status"; failed=1; }
folder="$("$build/wine-run" --no-display cmd /c cd </dev/null 2>/dev/null | tr -d '\r')"
[ "$folder" = 'Z:\tmp\'"${work#/tmp/}"'\a folder' ] || { echo "cmd ran in '$folder', not in the caller's folder"; failed=1; }
# The preview by its path: refused arguments end with 2, and a picture goes to the caller's folder.
status=0
"$build/wine-run" "$build/bin/GlowmarkersPreview.exe" --size 0x0 </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "the preview refusing its arguments ended with $status, not 2"; failed=1; }
status=0
"$build/wine-run" "$build/bin/GlowmarkersPreview.exe" --out picture.png --size 64x64 </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 0 ] && [ -s picture.png ] || { echo "the preview ended with $status and wrote $(ls)"; failed=1; }
exit "$failed"
