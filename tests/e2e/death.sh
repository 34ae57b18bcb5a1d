#!/usr/bin/env bash
# Waiting at the start, the player is touched by the first critter: the view
# jumps away and "Game Over" shows in black strokes.
. "$(dirname "$0")/lib.sh"
start_wm
start_game
sleep 6
s=$(shot dead)
strokes=$(probe "$s" count 500 300 1100 450 0 0 0)
[ "$strokes" -gt 300 ] || fail "no \"Game Over\" strokes ($strokes black pixels)"
[ "$(probe "$s" count 0 0 450 864 0 178 127)" -gt 380000 ] || fail "the left of the screen is not backdrop"
press Escape
[ "$(wait_for_exit 10)" = 0 ] || fail "exit code after Escape"
