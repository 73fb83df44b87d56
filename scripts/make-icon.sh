#!/usr/bin/env bash
# Redraws the preview's icon, preview/GlowmarkersPreview.ico, from the marker's own shapes: a
# floor disc, a wall that fades upwards and a glowing ring, in the default colour (139, 92, 246).
# The icon is kept in the repository, so that a build needs no drawing program; run this only to
# change it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" imagemagick
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Drawn at 256 pixels, then made smaller for each size Windows asks of an icon.
convert -size 256x256 xc:none \
  \( -size 176x150 gradient:"rgba(139,92,246,0.05)-rgba(139,92,246,0.85)" \) -geometry +40+56 -composite \
  -fill "rgba(139,92,246,0.55)" -stroke none -draw "ellipse 128,206 88,30 0,360" \
  -fill none -stroke "rgba(196,170,255,1)" -strokewidth 12 -draw "ellipse 128,206 88,30 0,360" \
  -stroke "rgba(170,140,250,0.9)" -strokewidth 8 -draw "ellipse 128,120 88,30 0,360" \
  -define png:exclude-chunks=date,time "$work/icon-256.png"
# Up to 64 pixels: Windows draws larger ones from that, and the program stays small.
for size in 16 24 32 48 64; do
  convert "$work/icon-256.png" -resize "${size}x${size}" -define png:exclude-chunks=date,time "$work/icon-$size.png"
done
convert "$work"/icon-16.png "$work"/icon-24.png "$work"/icon-32.png "$work"/icon-48.png "$work"/icon-64.png \
  "$root/preview/GlowmarkersPreview.ico"
