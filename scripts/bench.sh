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
"$build/wine-run" --no-display "$build/bin/running_game_bench.exe"

# The folder check on folders past its bounds: a link in modloader\ to the drive root, and
# hundreds of files named Glowmarkers that are not the plug-in. Each is checked five times; the
# figures are the time the whole check takes (the process included) and the size of its report.
bench_folder="$build/bench-folders"
rm -rf "$bench_folder"
mkdir -p "$bench_folder/root-link/modloader" "$bench_folder/broken-copies/scripts"
for game in root-link broken-copies; do
  cp "$build/bin/StandInGame.exe" "$bench_folder/$game/gta_sa.exe"
  cp "$build/bin/loader_stub_ultimate_9_7_2.dll" "$bench_folder/$game/dinput8.dll"
done
ln -s / "$bench_folder/root-link/modloader/Root"
cp "$build/bin/loader_stub.dll" "$bench_folder/root-link/modloader.asi"
for i in $(seq 1 2000); do : > "$bench_folder/broken-copies/scripts/Glowmarkers-$i.asi"; done
# Every name a loader goes by, each a 64 MB DLL: a loader with a payload behind its sections
# (sparse files, so they take no room).
mkdir -p "$bench_folder/big-loaders"
cp "$build/bin/StandInGame.exe" "$bench_folder/big-loaders/gta_sa.exe"
for name in vorbisFile dinput8 d3d8 d3d9 d3d10 d3d11 d3d12 dxgi ddraw dinput dsound msacm32 msvfw32 version wininet \
  winmm winhttp xlive binkw32 bink2w32 xinput1_1 xinput1_2 xinput1_3 xinput1_4 xinput9_1_0 xinputuap; do
  cp "$build/bin/loader_stub_ultimate_9_7_2.dll" "$bench_folder/big-loaders/$name.dll"
  truncate -s 64M "$bench_folder/big-loaders/$name.dll"
done
games="root-link broken-copies big-loaders"
# An executable whose import table names one DLL and which holds 100,000 more DLL names (with
# python3, where there is one).
if command -v python3 >/dev/null; then
  mkdir -p "$bench_folder/many-dll-names"
  cp "$build/bin/loader_stub_ultimate_9_7_2.dll" "$bench_folder/many-dll-names/dinput8.dll"
  python3 - "$bench_folder/many-dll-names/gta_sa.exe" <<'PY'
import struct, sys
names = b"".join(b"mod%06d.dll\0" % i for i in range(100000))
section = bytearray(40) + b"KERNEL32.dll\0" + names  # one import descriptor, then the terminating one
struct.pack_into("<IIIII", section, 0, 0, 0, 0, 0x1000 + 40, 0)
raw = (len(section) + 0x1FF) & ~0x1FF
optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 0, 0, raw, 0, 0, 0, 0x1000, 0, 0x400000, 0x1000, 0x200,
                       4, 0, 0, 0, 4, 0, 0, 0x1000 + ((raw + 0xFFF) & ~0xFFF), 0x400, 0, 2, 0, 0x100000, 0x1000, 0x100000,
                       0x1000, 0, 16)
directories = bytearray(16 * 8)
struct.pack_into("<II", directories, 8, 0x1000, 40)  # the import directory
header = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, len(optional) + len(directories), 0x102) + optional + directories
header += struct.pack("<8sIIIIIIHHI", b".rdata", len(section), 0x1000, raw, 0x400, 0, 0, 0, 0, 0x40000040)
dos = bytearray(0x80)
dos[0:2] = b"MZ"
struct.pack_into("<I", dos, 0x3C, 0x80)
image = bytes(dos) + header
image += bytes(0x400 - len(image)) + bytes(section) + bytes(raw - len(section))
open(sys.argv[1], "wb").write(image)
PY
  games="$games many-dll-names"
fi
echo
echo "The folder check, 5 runs each (min / median / max):"
for game in $games; do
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
