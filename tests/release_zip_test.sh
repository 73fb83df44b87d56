#!/usr/bin/env bash
# Builds the release zip, unpacks it into a fresh folder as a player would, and runs the
# preview from there.
set -euo pipefail
build="$1"
source_dir="$2"
cmake --build "$build" --target package >/dev/null 2>&1
zip=$(ls "$build"/release/Glowmarkers-*-win32.zip)
version="${zip##*/Glowmarkers-}"
version="${version%-win32.zip}"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
unzip -q "$zip" -d "$folder"

fail() { echo "release zip: $*"; exit 1; }
# The checksums beside the zip hold for the zip and for every file in it, and the files beside
# the zip are the files in it.
(cd "$build/release" && sha256sum -c --quiet --strict SHA256SUMS) || fail "SHA256SUMS does not match the release"
[ "$(wc -l < "$build/release/SHA256SUMS")" -eq 6 ] || fail "SHA256SUMS does not list the zip and its five files"
for f in "$folder"/*; do
  cmp -s "$f" "$build/release/$(basename "$f")" || fail "$(basename "$f") beside the zip is not the one in it"
done
# One version everywhere: the zip's name, the player's README.txt, the changelog's newest section.
head -n 1 "$folder/README.txt" | grep -q "^Glowmarkers $version " || fail "README.txt does not name version $version"
# Above the newest version may stand what is not released yet.
grep -m 1 '^## \[[0-9]' "$source_dir/CHANGELOG.md" | grep -q "^## \[$version\] - [0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\$" \
  || fail "CHANGELOG.md's newest version is not $version with its date"
for f in Glowmarkers.asi Glowmarkers.ini GlowmarkersPreview.exe README.txt LICENSE.txt; do
  [ -f "$folder/$f" ] || fail "$f is missing"
done
[ "$(ls "$folder" | wc -l)" -eq 5 ] || fail "unexpected files: $(ls "$folder")"
grep -q "MIT License" "$folder/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
# The texts a player opens in Notepad: every line ends in CR LF.
for f in README.txt LICENSE.txt; do
  [ "$(grep -c $'\r$' "$folder/$f")" -eq "$(wc -l < "$folder/$f")" ] || fail "$f has lines that do not end in CR LF"
done
# The zip names the source it was built from.
unzip -z "$zip" | grep -q "^Glowmarkers $version, built from source commit $(git -C "$source_dir" rev-parse HEAD 2>/dev/null || echo unknown)\$" \
  || fail "the zip's comment does not name the source commit: $(unzip -z "$zip")"

# The settings file is the plug-in's own default file: twelve CR LF lines, unchanged by a run.
[ "$(wc -l < "$folder/Glowmarkers.ini")" -eq 12 ] || fail "Glowmarkers.ini has not twelve lines"
[ "$(grep -c $'\r$' "$folder/Glowmarkers.ini")" -eq 12 ] || fail "Glowmarkers.ini lines do not end in CR LF"
grep -qx $'\\[Glowmarkers\\]\r' "$folder/Glowmarkers.ini" || fail "Glowmarkers.ini has no [Glowmarkers] section"
cp "$folder/Glowmarkers.ini" "$folder.ini"
trap 'rm -rf "$folder" "$folder.ini"' EXIT

# The preview's status is taken by start /wait, a Windows parent that ends with the program's own
# exit code: Wine's server kills a program's Unix process that has not left half a second after
# the program ended, and on a busy machine a preview that drew with Mesa takes longer than that
# to tear down, so its own Unix status can read "Killed" after it did all its work.
preview() { (cd "$folder" && "$build/wine-run" start /wait /b GlowmarkersPreview.exe "$@") >/dev/null; }
preview --out shot.png --size 320x180 || fail "the preview did not run from the unpacked folder"
[ -s "$folder/shot.png" ] || fail "the preview wrote no picture"
cmp -s "$folder/Glowmarkers.ini" "$folder.ini" || fail "the run changed Glowmarkers.ini"
# A fresh start without the file writes the same bytes as the zip holds.
rm "$folder/Glowmarkers.ini"
preview --out shot.png --size 64x64
cmp -s "$folder/Glowmarkers.ini" "$folder.ini" || fail "the plug-in writes another default file than the zip holds"
echo "1 passed, 0 failed"
