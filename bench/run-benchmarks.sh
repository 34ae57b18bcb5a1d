#!/usr/bin/env bash
# Prints every figure of speed, start-up and memory: run as ./dev.sh bench, or
# bench/run-benchmarks.sh BUILD_DIR. Figures, not tests: nothing here fails on a
# slow machine. The drawing runs under a private Xvfb with Mesa's llvmpipe.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
xvfb="$here/../tests/support/with-xvfb.sh"

echo "== World: one frame step, drawing going nowhere (Google Benchmark); x_floor: over moving the same bullets"
echo "   in plain arrays (goal for BulletsInFlight, bullets live in the corridor: at most 3)"
"$build/bench/world_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 2>/dev/null | grep -E 'median|BigO|RMS'

echo
echo "== 100,000 frames at 60 frames/s, idle and seeded random keys: the whole world beside moving its bullets in plain arrays"
random_game=$(mktemp)
"$build/tools/kwrandom" 1 100000 60 >"$random_game"
"$build/bench/idle_breakdown" 100000 "$random_game"
rm -f "$random_game"

echo
echo "== Frames at 1536x864 under Xvfb with llvmpipe"
"$xvfb" "$build/bench/frame_bench_sdl" 300 5

echo
echo "== A frame raced against a ghost beside the same frame without: instructions, which no other load changes"
echo "   (callgrind, with Mesa's rasterizer in the drawing thread), frames 151 to 300 of the winning run: the ghost"
echo "   (the run at 144 frames a second) drawn in each, and the difference from the first platform on"
# Valgrind is silent in a forked child: where no session bus runs, SDL forks
# to start one, and that child's count of nothing would be printed too.
"$xvfb" bash -c '
  count() {
    LP_NUM_THREADS=0 valgrind --tool=callgrind --child-silent-after-fork=yes --collect-atstart=no \
      --toggle-collect="*countedFrames*" --callgrind-out-file=/dev/null "$1/bench/frame_bench_sdl" --count "$2" "$3" 2>&1 | awk "/Collected/ {print \$4}"
  }
  dir=$(mktemp -d)
  for what in run race; do for frames in 150 300; do count "$1" $what $frames >"$dir/$what-$frames" & done; done
  wait
  run=$(( $(cat "$dir/run-300") - $(cat "$dir/run-150") )); race=$(( $(cat "$dir/race-300") - $(cat "$dir/race-150") ))
  rm -r "$dir"
  printf "run  %12d instructions a frame\nrace %12d instructions a frame   %+.2f%% (goal at most 2%%)\n" \
    $((run / 150)) $((race / 150)) "$(echo "100 * ($race - $run) / $run" | bc -l)"
' _ "$build"

echo
echo "== Start-up: exec to the first presented frame (median of 9, alternating)"
"$xvfb" bash -c '
  measure() { KW_START_NS=$(date +%s%N) LD_PRELOAD="$1/bench/first_swap.so" "${@:2}" 2>&1 >/dev/null | awk "/first-frame-ms/ {print \$2}"; }
  game=(); bare=(); quad=()
  for i in 1 2 3 4 5 6 7 8 9; do
    game+=("$(measure "$1" "$1/shell/kwshooter")")
    bare+=("$(measure "$1" "$1/bench/bare_window")")
    quad+=("$(measure "$1" "$1/bench/bare_window" --quad)")
  done
  median() { printf "%s\n" "$@" | sort -n | sed -n 5p; }
  g=$(median "${game[@]}"); b=$(median "${bare[@]}"); q=$(median "${quad[@]}")
  printf "kwshooter          %8.1f ms\nbare_window        %8.1f ms   ratio %.2f (goal at most 1.10)\nbare_window --quad %8.1f ms   ratio %.2f\n" \
    "$g" "$b" "$(echo "$g / $b" | bc -l)" "$q" "$(echo "$g / $q" | bc -l)"
' _ "$build"

echo
echo "== Memory: peak resident size after 10 s (the idle player has died: both texts' font is loaded)"
"$xvfb" bash -c '
  peak() { "$@" >/dev/null 2>&1 & pid=$!; sleep 10; kb=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status); kill -TERM $pid; wait $pid || true; echo "$kb"; }
  g=$(peak "$1/shell/kwshooter"); b=$(peak "$1/bench/bare_window"); q=$(peak "$1/bench/bare_window" --quad)
  mib() { echo "$1/1024" | bc -l; }
  printf "kwshooter          %8.1f MiB\nbare_window        %8.1f MiB   game +%.1f MiB (goal at most 5)\nbare_window --quad %8.1f MiB   game +%.1f MiB\n" \
    "$(mib "$g")" "$(mib "$b")" "$(mib "$((g - b))")" "$(mib "$q")" "$(mib "$((g - q))")"
' _ "$build"

if [ -x "$here/../build-windows/game/bench/frame_bench_win32.exe" ]; then
  echo
  echo "== The Windows game under wine beside the Linux game (./dev.sh windows builds it)"
  "$here/frames/windows-vs-linux.sh" "$build" "$here/../build-windows/game"
fi

if [ -f "$here/../build-web/site/index.html" ]; then
  echo
  echo "== The browser build in headless Chromium (./dev.sh web builds it)"
  python3 "$here/frames/frame_bench_web.py" "$here/../build-web/site"
fi

echo
echo "== Frame-rate independence (kwsim replays)"
"$build/bench/rate_independence"

echo
echo "== kwsim --final on 100,000-frame replays"
replay=$(mktemp)
timed() {
  local start=$(date +%s%N)
  "$build/tools/kwsim" --final "$replay" >/dev/null
  printf '%-58s %6d ms\n' "$1" "$(( ($(date +%s%N) - start) / 1000000 ))"
}
"$build/tools/kwrandom" 1 100000 1000 >"$replay"
timed "seeded random keys at 1000 frames/s (100 s of play)"
printf 'frequency 60\nrepeat 100000 1 right space ctrl\n' >"$replay"
timed "Ctrl held at 60 frames/s (28 min: ~5,500 bullets fly off)"

echo
echo "== kwsim's whole output through a pipe beside its stepping alone plus cat of the same bytes through a pipe"
echo "   (20,000 idle frames; best of 3 each, in turn; goal at most 1.5)"
lines=$(mktemp)
printf 'repeat 20000 16667\n' >"$replay"
"$build/tools/kwsim" "$replay" >"$lines"
ms() { local start=$(date +%s%N); "$@" >/dev/null; echo $(( ($(date +%s%N) - start) / 1000000 )); }
full=999999 step=999999 pipe=999999
for _ in 1 2 3; do
  t=$(ms bash -c '"$1" "$2" | cat' _ "$build/tools/kwsim" "$replay"); [ "$t" -lt "$full" ] && full=$t
  t=$(ms "$build/tools/kwsim" --final "$replay"); [ "$t" -lt "$step" ] && step=$t
  t=$(ms bash -c 'cat "$1" | cat' _ "$lines"); [ "$t" -lt "$pipe" ] && pipe=$t
done
printf 'whole output %6d ms, %d MB\nstepping     %6d ms\ncat          %6d ms   ratio %.2f (goal at most 1.5)\n' \
  "$full" "$(( $(stat -c %s "$lines") / 1000000 ))" "$step" "$pipe" "$(echo "$full / ($step + $pipe)" | bc -l)"
rm -f "$replay" "$lines"
