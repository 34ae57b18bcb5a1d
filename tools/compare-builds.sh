#!/usr/bin/env bash
# Builds kwsim with several compilers and optimisation levels and checks that
# every golden replay gives the same bytes from each. Prints one line per build
# and replay: identical, or the first frame and field that differ.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
out=build-compare
mkdir -p "$out"

# name  compiler  flags
builds=(
  "gcc-O2     g++      -O2"
  "clang-O0   clang++  -O0 -g"
)

cmake -S . -B "$out/diff" -G Ninja -DKW_WORLD_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/diff" --target jsonl_diff -j "$jobs" >/dev/null
diff_tool="$out/diff/tools/jsonl_diff"

status=0
for row in "${builds[@]}"; do
  read -r name compiler flags <<<"$row"
  dir="$out/$name"
  CXX=$compiler cmake -S . -B "$dir" -G Ninja -DKW_WORLD_ONLY=ON -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  cmake --build "$dir" --target kwsim -j "$jobs" >/dev/null
  for replay in tests/replays/*.replay; do
    base=$(basename "$replay" .replay)
    "$dir/tools/kwsim" "$replay" >"$dir/$base.jsonl"
    if result=$("$diff_tool" "tests/replays/$base.expected.jsonl" "$dir/$base.jsonl"); then
      printf '%-12s %-20s identical\n' "$name" "$base"
    else
      printf '%-12s %-20s %s\n' "$name" "$base" "$(echo "$result" | tr '\n' ' ')"
      status=1
    fi
  done
done
exit $status
