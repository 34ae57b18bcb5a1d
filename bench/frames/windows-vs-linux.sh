#!/usr/bin/env bash
# windows-vs-linux.sh LINUX_BUILD WINDOWS_BUILD: the Windows game under wine
# beside the Linux game, on one Xvfb with llvmpipe: the game loop's frame rate
# (300 frames, median of 5) and the time from start to the first presented
# frame (median of 5). Figures, not tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
export WINEPREFIX="$windows/bench-wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Wine's server socket, and what it makes for a desktop, removed with the prefix.
export TMPDIR="$WINEPREFIX-tmp" XDG_CONFIG_HOME="$WINEPREFIX-tmp/config" XDG_DATA_HOME="$WINEPREFIX-tmp/data"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX" "$TMPDIR"' EXIT
rm -rf "$WINEPREFIX" "$TMPDIR" && mkdir -p "$WINEPREFIX" "$TMPDIR"
"$here/../../tests/support/with-xvfb.sh" bash -c '
  set -euo pipefail
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot -i >/dev/null 2>&1
  median() { printf "%s\n" "$@" | sort -n | sed -n 3p; }
  wfps=(); wstart=(); lstart=()
  for i in 1 2 3 4 5; do
    out=$(KW_START_NS=$(date +%s%N) wine "$2/bench/frame_bench_win32.exe" 300)
    wstart+=("$(awk "/first-frame-ms/ {print \$2}" <<<"$out")")
    wfps+=("$(awk "/frames-per-second/ {print \$2}" <<<"$out")")
    lstart+=("$(KW_START_NS=$(date +%s%N) LD_PRELOAD="$1/bench/first_swap.so" "$1/shell/kwshooter" 2>&1 >/dev/null | awk "/first-frame-ms/ {print \$2}")")
  done
  lfps=$("$1/bench/frame_bench_sdl" 300 5 | awk "\$1 == \"game\" {print \$2}")
  printf "%-28s %10s %14s\n" "" "frames/s" "start-up (ms)"
  printf "%-28s %10s %14s\n" "kwshooter (Linux, SDL2)" "$lfps" "$(median "${lstart[@]}")"
  printf "%-28s %10s %14s\n" "kwshooter.exe (wine, Win32)" "$(median "${wfps[@]}")" "$(median "${wstart[@]}")"
' _ "$linux" "$windows"
