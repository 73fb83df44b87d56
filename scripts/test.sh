#!/usr/bin/env bash
# The whole test suite: builds if needed, then runs every test under Wine with ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Absolute: the scripts change into it, and the Wine session keeps it.
build="$(realpath -m "${BUILD_DIR:-$root/build}")"
bash "$root/scripts/build.sh"
# One Wine server for the whole run, with the prefix and the display up before the clock starts.
source "$root/scripts/wine-session.sh"
wine_session_start "$build"
cd "$build"
# JOBS limits the tests run at once too; the arguments go to ctest (-R NAME runs the tests whose
# names match).
ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
