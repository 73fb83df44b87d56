#!/usr/bin/env bash
# The main job: builds Glowmarkers.asi and runs it in the stand-in game from a game folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
game="$build/game"
mkdir -p "$game"
cp "$build/bin/Glowmarkers.asi" "$build/bin/GameHost.exe" "$game/"
"$build/wine-run" "$game/GameHost.exe"
