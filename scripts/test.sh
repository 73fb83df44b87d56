#!/usr/bin/env bash
# The whole test suite: builds if needed, then runs every test under Wine with ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
"$build/wine-run" cmd /c exit 0 >/dev/null 2>&1 || true   # prefix and display up before the clock starts
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
