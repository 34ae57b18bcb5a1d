#!/usr/bin/env bash
# freeglut.sh DIR: freeglut for Windows as a static library, built with mingw-w64
# from Debian's own freeglut source package (checked against the pinned hash),
# and installed into DIR/freeglut. Debian does not build freeglut for mingw.
# Kept between builds: nothing is done when DIR holds this version already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
version=3.4.0-1
dsc_sha256=74bbbf431dd96a8984603a6d9b1cac8ccfdfe9e2f57fee46924579f3e1a3ca78
prefix="$dir/freeglut"
stamp="$prefix/built-from-$version"
[ -f "$stamp" ] && exit 0

src=$("$here/../debian-source.sh" freeglut "$version" "$dsc_sha256" "$dir/sources")
rm -rf "$dir/freeglut-build" "$prefix"
cmake -S "$src" -B "$dir/freeglut-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS=-w \
  -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_DEMOS=OFF \
  -DFREEGLUT_REPLACE_GLUT=OFF >/dev/null
cmake --build "$dir/freeglut-build" >/dev/null
cmake --install "$dir/freeglut-build" >/dev/null
touch "$stamp"
