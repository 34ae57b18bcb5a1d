#!/bin/sh
# kwplay rejects the scripts that kwsim rejects, with the same messages (under
# its own name) and exit status 2, before it opens any window: it runs here
# with no display at all.
# kwplay_rejects.sh KWPLAY KWSIM WORKDIR
set -eu
kwplay=$1 kwsim=$2 work=$3
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
unset DISPLAY
n=0
for script in 'frame 1\nbogus\n' 'frame 1 jump\n' 'repeat 0 5\n' 'frame 1\nfrequency 60\n' 'frame ten\n'; do
  n=$((n + 1))
  printf "$script" >"$work/bad$n.replay"
  status=0
  "$kwplay" "$work/bad$n.replay" >"$work/out" 2>"$work/err" || status=$?
  "$kwsim" "$work/bad$n.replay" >/dev/null 2>"$work/kwsim.err" || true
  [ "$status" = 2 ] || { echo "FAIL: exit status $status for $script"; cat "$work/err"; exit 1; }
  [ ! -s "$work/out" ] || { echo "FAIL: output for $script"; exit 1; }
  sed 's/^kwsim:/kwplay:/' "$work/kwsim.err" | cmp -s - "$work/err" ||
    { echo "FAIL: for $script kwplay says: $(cat "$work/err"); kwsim: $(cat "$work/kwsim.err")"; exit 1; }
done
status=0
"$kwplay" /nonexistent.replay 2>"$work/err" || status=$?
[ "$status" = 2 ] && grep -q "^kwplay: cannot read '/nonexistent.replay'" "$work/err" ||
  { echo "FAIL: a missing script: status $status, $(cat "$work/err")"; exit 1; }
# A good script with no display to play it on: the message names kwplay.
status=0
printf 'frame 1\n' >"$work/good.replay"
"$kwplay" "$work/good.replay" >/dev/null 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "^kwplay: cannot start the video system: " "$work/err" ||
  { echo "FAIL: no display: status $status, $(cat "$work/err")"; exit 1; }
