#!/usr/bin/env bash
# Jumping on the spot at the start, the player meets the first critter: the
# view jumps away and "Game Over" shows in black strokes. (Jumping, not idle:
# on the real clock of a loaded machine a long frame can drop a critter through
# the floor, and an idle player then lives on; the Windows game under wine has
# no steady clock.)
. "$(dirname "$0")/lib.sh"
steady_clock
start_wm
start_game
hold space
# Dead, the view jumps left of the corridor: its left part is all backdrop.
view_jumped() { [ "$(probe "$1" count 0 0 450 864 0 178 127)" -gt 380000 ]; }
s=$(shot_until dead 200 view_jumped) || fail "the view did not jump away: the player did not die"
release space
strokes=$(probe "$s" count 500 300 1100 450 0 0 0)
[ "$strokes" -gt 300 ] || fail "no \"Game Over\" strokes ($strokes black pixels)"
press Escape
[ "$(wait_for_exit)" = 0 ] || fail "exit code after Escape"
