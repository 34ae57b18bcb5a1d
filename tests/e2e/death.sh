#!/usr/bin/env bash
# Waiting at the start, the player is touched by the first critter: the view
# jumps away and "Game Over" shows in black strokes.
. "$(dirname "$0")/lib.sh"
steady_clock
start_wm
start_game
# The first critter reaches the player after about 3.5 s of the game's time,
# however many frames a loaded machine gives it in that time.
# Dead, the view jumps left of the corridor: its left part is all backdrop.
view_jumped() { [ "$(probe "$1" count 0 0 450 864 0 178 127)" -gt 380000 ]; }
s=$(shot_until dead 120 view_jumped) || fail "the view did not jump away: the player did not die"
strokes=$(probe "$s" count 500 300 1100 450 0 0 0)
[ "$strokes" -gt 300 ] || fail "no \"Game Over\" strokes ($strokes black pixels)"
press Escape
[ "$(wait_for_exit)" = 0 ] || fail "exit code after Escape"
