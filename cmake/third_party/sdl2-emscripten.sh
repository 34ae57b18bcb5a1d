#!/usr/bin/env bash
# sdl2-emscripten.sh DIR: SDL2 for WebAssembly as a static library, built with
# emscripten's CMake wrapper from Debian's own SDL2 source package (checked
# against the pinned hash) and installed into DIR/sdl2. Emscripten's own SDL2
# port cannot be used: Debian's emscripten has no ports and nothing downloads
# them. Kept between builds: nothing is done when DIR holds this version.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
. "$here/pins.sh"
version=$sdl2_version
prefix="$dir/sdl2"
stamp="$prefix/built-from-$version"
[ -f "$stamp" ] && exit 0

src=$("$here/debian-source.sh" libsdl2 "$version" "$sdl2_dsc_sha256" "$dir/sources")
rm -rf "$dir/sdl2-build" "$prefix"
# Only what the game uses: video (with WebGL through emscripten), events and
# the timer; no audio, joysticks, threads or dynamic loading.
emcmake cmake -S "$src" -B "$dir/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_THREADS=OFF -DSDL_LOADSO=OFF -DSDL_HIDAPI=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF \
  -DSDL_MISC=OFF >"$dir/sdl2-configure.log" 2>&1 || { tail -n 30 "$dir/sdl2-configure.log" >&2; exit 1; }
cmake --build "$dir/sdl2-build" >"$dir/sdl2-build.log" 2>&1 || { tail -n 30 "$dir/sdl2-build.log" >&2; exit 1; }
cmake --install "$dir/sdl2-build" >/dev/null
touch "$stamp"
