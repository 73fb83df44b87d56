#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/ (or $BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Absolute: the scripts change into it, and the Wine session keeps it.
build="$(realpath -m "${BUILD_DIR:-$root/build}")"
bash "$root/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
# JOBS limits the compilers run at once (all cores by default).
cmake --build "$build" -- -j"${JOBS:-$(nproc)}" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }
