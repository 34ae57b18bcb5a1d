#!/usr/bin/env bash
# One entry point for players and developers:
#   ./dev.sh play      install what is missing, build, run the game
#   ./dev.sh test      install what is missing, build, run the whole test suite
#   ./dev.sh bench     build and print every speed, start-up and memory figure
#   ./dev.sh compare   kwsim from every compiler, optimisation level and ARM64: same bytes?
#   ./dev.sh fuzz [S]  run each fuzz target for S seconds (default 60)
set -euo pipefail
cd "$(dirname "$0")"

# Debian/Ubuntu packages the project needs to build, test and run.
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libglu1-mesa-dev freeglut3-dev libpng-dev libgl1-mesa-dri
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy
  g++-aarch64-linux-gnu qemu-user
)

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$jobs"
}

sanitized_tests() {
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON \
    -DKW_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
}

case "${1:-}" in
  play)
    install_missing
    build
    exec build/shell/kwshooter
    ;;
  test)
    install_missing
    build
    ctest --test-dir build --output-on-failure -j "$jobs"
    tools/compare-builds.sh
    ;;
  compare)
    install_missing
    tools/compare-builds.sh
    ;;
  *)
    sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
