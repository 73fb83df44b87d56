#!/usr/bin/env bash
# Builds if needed and prints the benchmark figures, run under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Absolute: the scripts change into it, and the Wine session keeps it.
build="$(realpath -m "${BUILD_DIR:-$root/build}")"
bash "$root/scripts/build.sh"
source "$root/scripts/wine-session.sh"
wine_session_start "$build"
[ "${BENCH_CHECK_ONLY:-}" ] || "$build/wine-run" "$build/bin/marker_bench.exe"

# The folder check on folders past its bounds: a link in modloader\ to the drive root, and
# hundreds of files named Glowmarkers that are not the plug-in. Each is checked five times; the
# figures are the time the whole check takes (the process included) and the size of its report.
bench_folder="$build/bench-folders"
rm -rf "$bench_folder"
mkdir -p "$bench_folder/root-link/modloader" "$bench_folder/broken-copies/scripts"
for game in root-link broken-copies; do
  cp "$build/bin/GameHost.exe" "$bench_folder/$game/gta_sa.exe"
  cp "$build/bin/loader_stub_ultimate_9_7_2.dll" "$bench_folder/$game/dinput8.dll"
done
ln -s / "$bench_folder/root-link/modloader/Root"
cp "$build/bin/loader_stub.dll" "$bench_folder/root-link/modloader.asi"
for i in $(seq 1 2000); do : > "$bench_folder/broken-copies/scripts/Glowmarkers-$i.asi"; done
echo
echo "The folder check, 5 runs each (min / median / max):"
for game in root-link broken-copies; do
  times=()
  bytes=0
  for run in 1 2 3 4 5; do
    start=$(date +%s%N)
    bytes=$("$build/wine-run" --no-display "$build/bin/GlowmarkersPreview.exe" --check "Z:${bench_folder//\//\\}\\$game" | wc -c || true)
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  printf '  %-40s %6s %6s %6s ms, report %s bytes\n' "$game" "${sorted[0]}" "${sorted[2]}" "${sorted[4]}" "$bytes"
done
rm -rf "$bench_folder"
