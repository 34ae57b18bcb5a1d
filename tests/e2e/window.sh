#!/usr/bin/env bash
# The window appears with its title and client size, shows the game, and Escape
# ends the program with exit code 0.
. "$(dirname "$0")/lib.sh"
start_wm
start_game
geometry=$(xwininfo -id "$game_window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = "1536x864" ] || fail "client area is $geometry, not 1536x864 (80 % of 1920x1080)"
name=$(xdotool getwindowname "$game_window")
[ "$name" = "Computer Graphics" ] || fail "title is '$name'"
backdrop_above() { [ "$(probe "$1" count 700 10 836 30 0 178 127 2)" = 2720 ]; }
s=$(shot_until start 100 backdrop_above) || fail "no backdrop above the corridor: $(probe "$s" pixel 768 20)"
[ "$(probe "$s" count 0 0 1536 864 178 255 127)" -gt 100000 ] || fail "no terrain on the screen"
press Escape
status=$(wait_for_exit) || fail "Escape did not end the program"
[ "$status" = 0 ] || fail "exit code $status after Escape"
