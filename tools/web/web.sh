#!/usr/bin/env bash
# web.sh: the browser build in build-web/: index.html, index.js and index.wasm
# (the game), kwsim.js and kwsim.wasm with replay.html (the replay tool in the
# browser's engine). SDL2 and freeglut's stroke data come from Debian's source
# packages, built or fetched once into build-web/third_party/.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-web
jobs=$(nproc 2>/dev/null || echo 2)
# emcc's JavaScript optimizer needs Debian's acorn, which another node than
# Debian's does not find on its own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

tools/web/sdl2.sh "$out/third_party"
freeglut=$(tools/debian-source.sh freeglut 3.4.0-1 74bbbf431dd96a8984603a6d9b1cac8ccfdfe9e2f57fee46924579f3e1a3ca78 \
  "$out/third_party/sources")

emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF -DKW_BUILD_TOOLS=OFF \
  -DKW_BUILD_BENCH=OFF -DSDL2_DIR="$PWD/$out/third_party/sdl2/lib/cmake/SDL2" -DKW_FREEGLUT_SOURCE="$freeglut" \
  >/dev/null
cmake --build "$out/game" -j "$jobs"
emcmake cmake -S . -B "$out/kwsim" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_WORLD_ONLY=ON >/dev/null
cmake --build "$out/kwsim" -j "$jobs" --target kwsim

cp "$out/game/shell/index.html" "$out/game/shell/index.js" "$out/game/shell/index.wasm" "$out/"
cp "$out/kwsim/tools/kwsim.js" "$out/kwsim/tools/kwsim.wasm" web/replay.html "$out/"
echo "$out/: index.html index.js index.wasm (the game), replay.html kwsim.js kwsim.wasm (kwsim)"
