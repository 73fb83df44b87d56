#!/usr/bin/env bash
# The same bytes from the same source: a copy of the source at another path, built in another
# build folder at another time, gives the release that this build gives, byte for byte: the
# plug-in, the preview, the default settings file, the texts and the zip.
set -euo pipefail
source_dir="$1"
build="$2"
work="$(mktemp -d /tmp/glowmarkers-second-build.XXXXXX)"
trap 'rm -rf "$work"' EXIT
other_source="$work/another source folder"
other_build="$work/a longer build folder"

# The files of the source as they stand in the working tree (a change not yet committed, a new
# file not yet added included), at another path.
mkdir -p "$other_source"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
    tar -xf - -C "$other_source"
else
  (cd "$source_dir" && tar --exclude=./build -cf - .) | tar -xf - -C "$other_source"
fi

# One time and one commit for both zips: the copy is no git checkout.
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 1797724800)}"
export SOURCE_COMMIT="${SOURCE_COMMIT:-$(git -C "$source_dir" rev-parse HEAD 2>/dev/null || echo unknown)}"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"

SOURCE_DATE_EPOCH="$epoch" bash "$source_dir/scripts/package-zip.sh" "$source_dir" "$work/first release" "$version" \
  "$build/bin/Glowmarkers.asi" "$build/bin/GlowmarkersPreview.exe" "$build/default-settings/Glowmarkers.ini" \
  "$build/release-files/README.txt" "$build/release-files/LICENSE.txt" >/dev/null 2>&1

# The second build runs its plug-in (for the default settings file) in a Wine of its own, as a
# build on a machine of its own does; it opens no window, so it leaves no X display behind.
other_home="$work/wine home"
mkdir -p "$other_home"
stop_second_wine() {
  "$source_dir/scripts/xvfb-start" --stop "$other_home" || true
  [ ! -x "$other_build/wine-run" ] || "$other_build/wine-run" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop_second_wine EXIT
cmake -S "$other_source" -B "$other_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$other_source/cmake/mingw-i686.cmake" \
  -DBUILD_TESTING=OFF -DGLOWMARKERS_WINE_HOME="$other_home" >/dev/null
SOURCE_DATE_EPOCH="$epoch" cmake --build "$other_build" --target package >/dev/null

failed=0
if left="$("$source_dir/scripts/xvfb-start" --running "$other_home")"; then
  echo "the second build left an X display running (Xvfb, pid $left)"
  failed=1
fi

for file in "Glowmarkers-$version-win32.zip" Glowmarkers.asi GlowmarkersPreview.exe Glowmarkers.ini README.txt LICENSE.txt; do
  if ! cmp -s "$work/first release/$file" "$other_build/release/$file"; then
    echo "reproducible build: $file differs between $build and a second build of a copy of the source"
    cmp -l "$work/first release/$file" "$other_build/release/$file" | head -n 5 || true
    failed=1
  fi
done
[ "$failed" -eq 0 ] || { echo "0 passed, 1 failed"; exit 1; }
echo "1 passed, 0 failed"
