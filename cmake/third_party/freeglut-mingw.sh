#!/usr/bin/env bash
# freeglut-mingw.sh DIR: freeglut for Windows as a static library, built with mingw-w64
# from Debian's own freeglut source package (checked against the pinned hash),
# and installed into DIR/freeglut. Debian does not build freeglut for mingw.
# Kept between builds: nothing is done when DIR holds this version already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
. "$here/pins.sh"
version=$freeglut_version
prefix="$dir/freeglut"
stamp="$prefix/built-from-$version"
[ -f "$stamp" ] && exit 0

src=$("$here/debian-source.sh" freeglut "$version" "$freeglut_dsc_sha256" "$dir/sources")
rm -rf "$dir/freeglut-build" "$prefix"
cmake -S "$src" -B "$dir/freeglut-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/../mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS=-w \
  -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_DEMOS=OFF \
  -DFREEGLUT_REPLACE_GLUT=OFF >/dev/null
cmake --build "$dir/freeglut-build" >/dev/null
cmake --install "$dir/freeglut-build" >/dev/null
touch "$stamp"
