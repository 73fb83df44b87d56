#!/usr/bin/env bash
# Writes the release into RELEASE_DIR: its files, Glowmarkers-VERSION-win32.zip holding them,
# and SHA256SUMS (the zip and each file, as sha256sum -c reads it). The zip is the same bytes
# from the same source in any build folder at any time: entries in the order given, each with
# the time of the source's last commit (SOURCE_DATE_EPOCH when set; a fixed date outside a git
# checkout), mode 644, and no owner, extra fields or folder entries.
#
#   package-zip.sh SOURCE_DIR RELEASE_DIR VERSION FILE...
set -euo pipefail
source_dir="$1"
release="$2"
version="$3"
shift 3

epoch="${SOURCE_DATE_EPOCH:-}"
if [ -z "$epoch" ]; then
  epoch="$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)"
fi
[ -n "$epoch" ] || epoch=1797724800  # 2026-12-20 00:00 UTC

rm -rf "$release"
mkdir -p "$release"
names=()
for file in "$@"; do
  name="$(basename "$file")"
  cp "$file" "$release/$name"
  chmod 644 "$release/$name"
  touch -d "@$epoch" "$release/$name"
  names+=("$name")
done

zip_name="Glowmarkers-$version-win32.zip"
cd "$release"
# Zip keeps local times: in UTC they are the same on every machine.
TZ=UTC zip -X -D -q -9 "$zip_name" "${names[@]}"
sha256sum "$zip_name" "${names[@]}" >SHA256SUMS
echo "$release/$zip_name"
