#!/usr/bin/env bash
# 60 seconds of seeded random keys at the real game (F1 toggles among them,
# each answered Yes on Xvfb's one-mode display), then Escape: no crash, nothing
# from the sanitizers on standard error, exit code 0. STRESS_SECONDS and
# STRESS_SEED change the length and the keys.
. "$(dirname "$0")/lib.sh"
RANDOM=${STRESS_SEED:-20261222}
seconds=${STRESS_SECONDS:-60}
keys=(Left Right Up Down a d w s space Control_L Control_R)
start_wm
start_game
end=$((SECONDS + seconds))
events=0
toggles=0
while [ "$SECONDS" -lt "$end" ]; do
  [ -f "$WORK/game.status" ] && fail "the game ended on its own (exit $(cat "$WORK/game.status"))"
  if [ $((RANDOM % 40)) = 0 ]; then
    f1_and_answer Return
    refocus_game
    toggles=$((toggles + 1))
  else
    # A few keys down at once for up to a tenth of a second, then up again.
    held=()
    for _ in $(seq 1 $((1 + RANDOM % 3))); do held+=("${keys[RANDOM % ${#keys[@]}]}"); done
    hold "${held[@]}"
    sleep "0.0$((RANDOM % 10))"
    release "${held[@]}"
  fi
  events=$((events + 1))
  sleep 0.02
done
press Escape
status=$(wait_for_exit) || fail "Escape did not end the program"
grep -E "Sanitizer|runtime error" "$WORK/game.err" && fail "the sanitizers reported a problem"
[ "$status" = 0 ] || fail "exit code $status after Escape"
echo "$events key events, $toggles display-mode toggles in $seconds s"
