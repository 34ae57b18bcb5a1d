#!/usr/bin/env bash
# kwplay plays the committed winning replay in the game window at its recorded
# pace: its last frame (1032 frames at 60 frames a second: 17.2 s) comes no
# sooner than that, shows "Level Complete", and kwplay's state line is kwsim
# --final's; the picture stays until Escape. With --exit a replay ends the
# program by itself. (A loaded machine can only make the frames late: how late
# is the pacer's own test, against a clock it controls.)
. "$(dirname "$0")/lib.sh"
start_wm
start=$(date +%s%N)
start_game "$KWPLAY" "$REPLAYS/win.replay"
for _ in $(seq 1 900); do
  [ -s "$WORK/game.out" ] && break
  sleep 0.1
done
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ -s "$WORK/game.out" ] || fail "no state line after 90 s"
[ "$elapsed_ms" -ge 17000 ] || fail "the last frame came after $elapsed_ms ms, ahead of the recorded 17,200 ms"
"$KWSIM" --final "$REPLAYS/win.replay" >"$WORK/kwsim.out"
cmp -s "$WORK/game.out" "$WORK/kwsim.out" || fail "kwplay's state line is not kwsim's"
grep -q '"levelComplete":true' "$WORK/game.out" || fail "the level is not complete"
grep -q '"alive":true' "$WORK/game.out" || fail "the player is not alive"
sleep 0.5
[ -f "$WORK/game.status" ] && fail "kwplay ended without --exit"
s=$(shot level-complete)
[ "$(probe "$s" count 668 300 1468 442 255 255 255)" -gt 500 ] || fail "no white \"Level Complete\" on the last picture"
press Escape
status=$(wait_for_exit) || fail "Escape did not end kwplay"
[ "$status" = 0 ] || fail "exit code $status after Escape"

# --exit: 240 frames of 1/60 s, then the program ends by itself.
start=$(date +%s%N)
start_game "$KWPLAY" --exit "$REPLAYS/critter_touch.replay"
status=$(wait_for_exit) || fail "kwplay --exit did not end after the last frame"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" = 0 ] || fail "exit code $status with --exit"
[ "$elapsed_ms" -ge 4000 ] || fail "--exit took $elapsed_ms ms for 4 s of frames"
"$KWSIM" --final "$REPLAYS/critter_touch.replay" >"$WORK/kwsim.out"
cmp -s "$WORK/game.out" "$WORK/kwsim.out" || fail "kwplay --exit's state line is not kwsim's"
