#!/usr/bin/env bash
# under-load.sh RUNS COMMAND [ARG ...]: runs COMMAND RUNS times in a row on two
# cores (0 and 1, or the two KW_LOAD_CORES names, such as 2,3) while two busy
# loops keep both of them busy, as a loaded machine would; stops at the first
# run that fails. Prints each run's time and status. The loops are this
# script's own, ended by their ids however it ends.
set -u
[ $# -ge 2 ] || { echo "usage: under-load.sh RUNS COMMAND [ARG ...]" >&2; exit 2; }
runs=$1
shift
cores=${KW_LOAD_CORES:-0,1}
case $cores in
  [0-9]*,[0-9]*) ;;
  *) echo "under-load.sh: KW_LOAD_CORES must name two cores, such as 2,3 (not '$cores')" >&2; exit 2 ;;
esac
loops=()
end_loops() {
  local pid
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
}
trap end_loops EXIT
for _ in 1 2; do
  taskset -c "$cores" sh -c 'while :; do :; done' &
  loops+=($!)
done
for run in $(seq 1 "$runs"); do
  start=$(date +%s)
  taskset -c "$cores" "$@"
  status=$?
  echo "under-load.sh: run $run of $runs: status $status after $(( $(date +%s) - start )) s"
  [ "$status" = 0 ] || exit "$status"
done
