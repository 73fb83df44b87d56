#!/usr/bin/env bash
# Builds the release zip, unpacks it into a fresh folder as a player would, and runs the
# preview from there.
set -euo pipefail
build="$1"
cmake --build "$build" --target package >/dev/null
zip=$(ls "$build"/release/Glowmarkers-*-win32.zip)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
unzip -q "$zip" -d "$folder"

fail() { echo "release zip: $*"; exit 1; }
for f in Glowmarkers.asi Glowmarkers.ini GlowmarkersPreview.exe README.txt LICENSE.txt; do
  [ -f "$folder/$f" ] || fail "$f is missing"
done
[ "$(ls "$folder" | wc -l)" -eq 5 ] || fail "unexpected files: $(ls "$folder")"
grep -q "MIT License" "$folder/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"

# The settings file is the plug-in's own default file: twelve CR LF lines, unchanged by a run.
[ "$(wc -l < "$folder/Glowmarkers.ini")" -eq 12 ] || fail "Glowmarkers.ini has not twelve lines"
[ "$(grep -c $'\r$' "$folder/Glowmarkers.ini")" -eq 12 ] || fail "Glowmarkers.ini lines do not end in CR LF"
grep -qx $'\\[Glowmarkers\\]\r' "$folder/Glowmarkers.ini" || fail "Glowmarkers.ini has no [Glowmarkers] section"
cp "$folder/Glowmarkers.ini" "$folder.ini"
trap 'rm -rf "$folder" "$folder.ini"' EXIT

(cd "$folder" && "$build/wine-run" GlowmarkersPreview.exe --out shot.png --size 320x180) >/dev/null \
  || fail "the preview did not run from the unpacked folder"
[ -s "$folder/shot.png" ] || fail "the preview wrote no picture"
cmp -s "$folder/Glowmarkers.ini" "$folder.ini" || fail "the run changed Glowmarkers.ini"
# A fresh start without the file writes the same bytes as the zip holds.
rm "$folder/Glowmarkers.ini"
(cd "$folder" && "$build/wine-run" GlowmarkersPreview.exe --out shot.png --size 64x64) >/dev/null
cmp -s "$folder/Glowmarkers.ini" "$folder.ini" || fail "the plug-in writes another default file than the zip holds"
echo "1 passed, 0 failed"
