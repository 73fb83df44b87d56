#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine: the MinGW-w64 cross
# compilers (and a 64-bit C compiler for one test fixture), 32-bit Wine with its Direct3D runtime, Xvfb with Mesa's software OpenGL, and
# the GoogleTest sources, and the packages named as arguments (the README's pictures take a few
# more). Returns at once when everything is already there.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# The 64-bit C compiler builds one test fixture: the 64-bit download of a loader.
for p in g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 gcc-mingw-w64-x86-64-posix \
         wine wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 xvfb xauth \
         googletest cmake ninja-build libstb-dev zip unzip apngasm "$@"; do
  have_pkg "$p" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${need[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
