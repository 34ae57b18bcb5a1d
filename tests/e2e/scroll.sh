#!/usr/bin/env bash
# Walking right moves the view: the upper step's left edge moves left on the
# screen. First the player shoots the critter that comes down the first step
# (aiming right, from the start), then jumps its way right past the middle.
. "$(dirname "$0")/lib.sh"
steady_clock
start_wm
start_game
s=$(shot before)
# At scrollX 0 this pixel lies just left of the upper step (x -1.6, y 2.45).
is_colour "$s" 560 175 0 0 0 || fail "the corridor left of the upper step is not black"
hold Control_L
wait_for_game_time 3 || fail "the game's clock did not run 3 s on"
hold Right space
s=$(shot_until after 120 moved_or_dead)
release Right space Control_L
[ "$(probe "$s" count 0 0 1536 864 0 178 127)" -lt 400000 ] || fail "the view jumped away: the player died"
is_colour "$s" 560 175 178 255 127 || fail "the upper step did not move left on the screen"
press Escape
[ "$(wait_for_exit)" = 0 ] || fail "exit code after Escape"
