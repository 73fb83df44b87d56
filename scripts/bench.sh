#!/usr/bin/env bash
# Builds if needed and prints the benchmark figures, run under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
"$build/wine-run" "$build/bin/marker_bench.exe"
