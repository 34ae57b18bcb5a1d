#!/usr/bin/env bash
# Builds kwsim with GCC and Clang at -O0, -O2 and -O3 -march=native, with GCC
# for ARM64 (run under qemu-aarch64), with mingw-w64 for Windows (kwsim.exe,
# run under wine) and with emscripten for WebAssembly (run under Node.js), and
# checks that every golden replay and
# the long ones give the same bytes from each: one line per build and replay,
# "identical" or the first frame and field that differ. Exit 1 on a difference.
#
# With --show-contract it also builds ARM64 without -ffp-contract=off, where GCC
# fuses a*b+c, and reports (without failing) whether the replays notice.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
out=build-compare
mkdir -p "$out"
start=$(date +%s)

# name            compiler                 flags                  cmake options
builds=(
  "gcc-O0         g++                      -O0"
  "gcc-O2         g++                      -O2"
  "gcc-O3-native  g++                      -O3;-march=native"
  "clang-O0       clang++                  -O0"
  "clang-O2       clang++                  -O2"
  "clang-O3-native clang++                 -O3;-march=native"
  "arm64-gcc-O2   aarch64-linux-gnu-g++    -O2                    cross"
  "windows-gcc-O2 x86_64-w64-mingw32-g++-posix -O2                windows"
  "web-emcc-O2    em++                     -O2                    web"
)
[ "${1:-}" = --show-contract ] && builds+=("arm64-fma-O2   aarch64-linux-gnu-g++    -O2                    cross,contract")

# The replays: the golden ones against their committed output; the long ones
# (and a seeded random one made here) against the reference build's output.
cmake -S . -B "$out/reference" -G Ninja -DKW_WORLD_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out/reference" -j "$jobs" >/dev/null
"$out/reference/tools/kwrandom" 20261222 6000 144 >"$out/random_144fps.replay"
replays=(tests/replays/*.replay)
declare -A expected
for replay in "${replays[@]}"; do expected[$replay]=${replay%.replay}.expected.jsonl; done
for replay in tests/replays/long/*.replay "$out/random_144fps.replay"; do
  replays+=("$replay")
  expected[$replay]="$out/$(basename "$replay" .replay).reference.jsonl"
  "$out/reference/tools/kwsim" "$replay" >"${expected[$replay]}"
done
diff_tool="$out/reference/tools/jsonl_diff"

# kwsim.exe runs in a wine prefix of its own, made for this comparison.
# Wine keeps its server's socket under TMPDIR, and what it makes for a desktop
# under XDG_CONFIG_HOME and XDG_DATA_HOME: beside the prefix, removed with it.
export WINEPREFIX="$PWD/$out/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wine_started=0
start_wine() {
  [ "$wine_started" = 1 ] && return 0
  rm -rf "$WINEPREFIX" "$WINEPREFIX-tmp" && mkdir -p "$WINEPREFIX" "$WINEPREFIX-tmp"
  export TMPDIR="$WINEPREFIX-tmp" XDG_CONFIG_HOME="$WINEPREFIX-tmp/config" XDG_DATA_HOME="$WINEPREFIX-tmp/data"
  wineserver -p </dev/null >/dev/null 2>&1
  DISPLAY= wineboot -i >/dev/null 2>&1
  wine_started=1
}
trap '[ "$wine_started" = 1 ] && { wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX" "$WINEPREFIX-tmp"; }' EXIT

status=0
frames=0
for row in "${builds[@]}"; do
  read -r name compiler flags options <<<"$row"
  dir="$out/$name"
  extra=()
  [[ ${options:-} == *cross* ]] && extra+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake")
  [[ ${options:-} == *windows* ]] && extra+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake")
  [[ ${options:-} == *contract* ]] && extra+=(-DKW_STRICT_FLOATS=OFF)
  configure=(cmake)
  # emcc's JavaScript optimizer needs Debian's acorn, which another node than
  # Debian's does not find on its own.
  [[ ${options:-} == *web* ]] && configure=(env NODE_PATH=/usr/share/nodejs emcmake cmake)
  CXX=$compiler "${configure[@]}" -S . -B "$dir" -G Ninja -DKW_WORLD_ONLY=ON -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="${flags//;/ }" "${extra[@]}" >/dev/null
  NODE_PATH=/usr/share/nodejs cmake --build "$dir" --target kwsim -j "$jobs" >/dev/null
  run=("$dir/tools/kwsim")
  [[ ${options:-} == *web* ]] && run=(node tools/lib/kwsim-node.js "$dir/tools/kwsim.js")
  [[ ${options:-} == *cross* ]] && run=(qemu-aarch64 "$dir/tools/kwsim")
  if [[ ${options:-} == *windows* ]]; then
    run=(wine "$dir/tools/kwsim.exe")
    start_wine
  fi
  for replay in "${replays[@]}"; do
    base=$(basename "$replay" .replay)
    "${run[@]}" "$replay" >"$dir/$base.jsonl"
    frames=$((frames + $(wc -l <"$dir/$base.jsonl")))
    if result=$("$diff_tool" "${expected[$replay]}" "$dir/$base.jsonl"); then
      printf '%-16s %-20s identical\n' "$name" "$base"
    else
      printf '%-16s %-20s %s\n' "$name" "$base" "$(echo "$result" | tr '\n' ' ' | tr -s ' ')"
      [[ ${options:-} == *contract* ]] || status=1
    fi
  done
done
echo "compared ${#builds[@]} builds on ${#replays[@]} replays, $frames frames, in $(( $(date +%s) - start )) s"
exit $status
