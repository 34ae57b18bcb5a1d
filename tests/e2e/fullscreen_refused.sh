#!/usr/bin/env bash
# The display lists the game's mode but refuses to switch to it (a preloaded
# library fails the X server's mode change): F1 asks the fullscreen question,
# Yes keeps the game windowed on the unchanged display, and Escape exits 0.
. "$(dirname "$0")/lib.sh"
add_window_size_mode
start_wm
KWSHOOTER_PRELOAD="$REFUSE_MODE_SWITCH ${KWSHOOTER_PRELOAD:-}" start_game
f1_and_answer Return
refocus_game
sleep 0.3
[ -f "$WORK/game.status" ] && fail "the game ended after Yes"
[ "$(screen_size)" = 1920x1080 ] || fail "the display is $(screen_size) after a refused switch"
geometry=$(xwininfo -id "$game_window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = 1536x864 ] || fail "the window is $geometry after Yes"
press Escape
status=$(wait_for_exit) || fail "Escape did not end the program"
[ "$status" = 0 ] || fail "exit code $status after Escape"
