#!/usr/bin/env bash
# The game by a gamepad alone (SDL's virtual joystick, preloaded): fire with the
# west button, walk right with the D-pad and jump with the south button, and the
# view moves as with the keyboard; Start alone does nothing, Back+North switches
# to fullscreen and back, Back+Start quits with 0. Then a recording of a pad
# session replays to the same state, and a pad pulled out while walking leaves
# nothing held.
. "$(dirname "$0")/lib.sh"
steady_clock
# SDL's game-controller buttons.
A=0 X=2 Y=3 BACK=4 START=6 DPAD_RIGHT=14
# with_pad NAME [COMMAND ...]: starts the game with a pad of its own, fed by a
# FIFO that this script holds open (fd 9), so that writes never wait for it.
with_pad() {
  mkfifo "$WORK/$1"
  exec 9<>"$WORK/$1"
  KW_VIRTUAL_PAD="$WORK/$1" KWSHOOTER_PRELOAD="$VIRTUAL_PAD ${KWSHOOTER_PRELOAD:-}" start_game "${@:2}"
}
pad() { echo "$*" >&9; }
chord() { pad button $BACK 1; pad button "$1" 1; sleep 0.2; pad button "$1" 0; pad button $BACK 0; }

add_window_size_mode
start_wm
with_pad pad1
s=$(shot before)
is_colour "$s" 560 175 0 0 0 || fail "the corridor left of the upper step is not black"
pad button $X 1
wait_for_game_time 3 || fail "the game's clock did not run 3 s on"
pad button $DPAD_RIGHT 1
pad button $A 1
s=$(shot_until after 120 moved_or_dead)
pad button $DPAD_RIGHT 0
pad button $A 0
pad button $X 0
[ "$(probe "$s" count 0 0 1536 864 0 178 127)" -lt 400000 ] || fail "the view jumped away: the player died"
is_colour "$s" 560 175 178 255 127 || fail "walking by pad did not move the upper step left on the screen"

pad button $START 1
sleep 0.3
pad button $START 0
[ -f "$WORK/game.status" ] && fail "Start alone ended the game"
chord $Y
check_fullscreen_window
chord $Y
wait_for_screen 1920x1080 || fail "Back+North again did not bring back 1920x1080 (it is $(screen_size))"
focus_game "no game window with the focus after leaving fullscreen"
chord $START
status=$(wait_for_exit) || fail "Back+Start did not end the game"
[ "$status" = 0 ] || fail "exit code $status after Back+Start"

# A pad session recorded: the recording holds the keys the world saw.
with_pad pad2 "$KWPLAY" --record "$WORK/pad.replay"
pad button $DPAD_RIGHT 1
right_frames() { grep -c '^frame [0-9]* right$' "$WORK/pad.replay" 2>/dev/null || true; }
for _ in $(seq 1 300); do [ "$(right_frames)" -gt 10 ] && break; sleep 0.1; done
pad unplug
[ "$(right_frames)" -gt 10 ] || fail "the recording has only $(right_frames) frames with Right held"
last=''
for _ in $(seq 1 300); do
  last=$(grep '^frame ' "$WORK/pad.replay" | tail -n 1)
  [ "$last" = "${last% right}" ] && break
  sleep 0.1
done
[ "$last" = "${last% right}" ] || fail "Right is still held after the pad was pulled out: $last"
press Escape
[ "$(wait_for_exit)" = 0 ] || fail "kwplay did not end with 0"
"$KWSIM" --final "$WORK/pad.replay" >"$WORK/kwsim.out" || fail "kwsim rejects the recording"
cmp -s "$WORK/game.out" "$WORK/kwsim.out" || fail "kwsim ends the pad recording in another state"
