#!/usr/bin/env bash
# Regenerates the README's pictures in docs/ from the preview: one frame, an animated PNG of one
# sweep of the sweep ring (assembled by apngasm), and the check's window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Absolute: the scripts change into it, and the Wine session keeps it.
build="$(realpath -m "${BUILD_DIR:-$root/build}")"
bash "$root/scripts/build.sh"
source "$root/scripts/wine-session.sh"
wine_session_start "$build"
frames="$build/docs-frames"
rm -rf "$frames"
mkdir -p "$frames"
cd "$build"
./wine-run bin/GlowmarkersPreview.exe --out preview.png --time 1.2 >/dev/null
cp preview.png "$root/docs/preview.png"
./wine-run bin/GlowmarkersPreview.exe --out docs-frames/sweep.png --time 0 --frames 24 --size 640x360 >/dev/null
# 24 frames over the 1.92 s sweep: 80 ms each.
apngasm "$root/docs/preview-sweep.png" "$frames"/sweep_*.png 2 25 >/dev/null
# The check's window, for a game folder whose copy of Glowmarkers stands where no loader looks: the
# window alone, taken from the build's own display by its title.
bash "$root/scripts/setup.sh" x11-apps imagemagick
# In the prefix's C: drive, so that the window names it as a player's: C:\Games\GTA San Andreas.
game="$build/wineprefix/drive_c/Games/GTA San Andreas"
rm -rf "$game"
mkdir -p "$game/models" "$game/scripts"
# An executable with the 1.0 US build's first bytes of code, as the check looks for them.
python3 - "$game/gta_sa.exe" <<'PY'
import struct, sys
image = bytearray(0x600)
image[0:2] = b"MZ"
struct.pack_into("<I", image, 0x3C, 0x80)
optional = bytearray(0xE0)
struct.pack_into("<H", optional, 0, 0x10B)
struct.pack_into("<I", optional, 28, 0x400000)
# Laid out as Windows maps an image: section and file alignment, the image's and the headers' sizes.
struct.pack_into("<IIII", optional, 32, 0x1000, 0x200, 0, 0)
struct.pack_into("<II", optional, 56, 0x2000, 0x400)
struct.pack_into("<I", optional, 92, 16)
image[0x80:0x80 + 24] = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 0xE0, 0)
image[0x98:0x98 + 0xE0] = optional
image[0x178:0x178 + 40] = struct.pack("<8sIIIIIIHHI", b".text", 0x200, 0x1000, 0x200, 0x400, 0, 0, 0, 0, 0)
image[0x400:0x600] = bytes([0x55, 0x8B, 0xEC, 0x53]) + b"\x90" * 0x1FC
open(sys.argv[1], "wb").write(image)
PY
cp bin/loader_stub.dll "$game/vorbisFile.dll"
cp bin/load_marker.dll "$game/vorbisHooked.dll"
cp bin/Glowmarkers.asi "$game/models/Glowmarkers.asi"
display="$("$root/scripts/xvfb-start" "$build")"
GLOWMARKERS_OWN_DISPLAY=1 ./wine-run bin/GlowmarkersPreview.exe 'C:\Games\GTA San Andreas' >/dev/null 2>&1 &
shown=$!
for _ in $(seq 1 60); do
  sleep 1
  DISPLAY="$display" xwd -name "Glowmarkers check" -silent 2>/dev/null | convert xwd:- "$root/docs/check-window.png" 2>/dev/null && break
done
# Taken again once it has surely drawn its command links.
sleep 3
DISPLAY="$display" xwd -name "Glowmarkers check" -silent | convert xwd:- "$root/docs/check-window.png"
# wine-run becomes the program it runs: this ends that one window's program, and no other.
kill "$shown" 2>/dev/null || true
wait "$shown" 2>/dev/null || true
rm -rf "$build/wineprefix/drive_c/Games"
echo "$root/docs/preview.png"
echo "$root/docs/preview-sweep.png"
echo "$root/docs/check-window.png"
