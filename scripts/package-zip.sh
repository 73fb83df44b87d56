#!/usr/bin/env bash
# Writes the release into RELEASE_DIR: its files, Glowmarkers-VERSION-win32.zip holding them,
# and SHA256SUMS (the zip and each file, as sha256sum -c reads it). The zip is the same bytes
# from the same source in any build folder at any time: entries in the order given, each with
# the time of the source's last commit (SOURCE_DATE_EPOCH when set; a fixed date outside a git
# checkout), mode 644, and no owner, extra fields or folder entries. Its comment names the
# source commit it was built from (SOURCE_COMMIT when set; "unknown" outside a git checkout).
# Both are printed, so that a rebuild can be given the same.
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
epoch_from="the source's last commit"
[ -n "${SOURCE_DATE_EPOCH:-}" ] && epoch_from="SOURCE_DATE_EPOCH"
if [ -z "$epoch" ]; then
  epoch=1797724800  # 2026-12-20 00:00 UTC
  epoch_from="no git checkout and no SOURCE_DATE_EPOCH: a fixed date"
fi
commit="${SOURCE_COMMIT:-$(git -C "$source_dir" rev-parse HEAD 2>/dev/null || echo unknown)}"
echo "package-zip: file times $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC') ($epoch_from), source commit $commit" >&2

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
echo "Glowmarkers $version, built from source commit $commit" | zip -q -z "$zip_name"
sha256sum "$zip_name" "${names[@]}" >SHA256SUMS
echo "$release/$zip_name"
