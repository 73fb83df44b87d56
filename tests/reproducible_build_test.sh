#!/usr/bin/env bash
# The same bytes from the same source: the plug-in built again in another build folder, with
# another path and at another time, is byte for byte the one the tests use.
set -euo pipefail
source_dir="$1"
build="$2"
other="$(mktemp -d /tmp/glowmarkers-second-build.XXXXXX)/a longer folder"
trap 'rm -rf "$(dirname "$other")"' EXIT
cmake -S "$source_dir" -B "$other" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake" \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$other" --target Glowmarkers >/dev/null
if ! cmp "$build/bin/Glowmarkers.asi" "$other/bin/Glowmarkers.asi"; then
  echo "reproducible build: Glowmarkers.asi differs between $build and a second build folder"
  cmp -l "$build/bin/Glowmarkers.asi" "$other/bin/Glowmarkers.asi" | head -n 10
  exit 1
fi
echo "1 passed, 0 failed"
