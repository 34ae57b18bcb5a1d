#!/usr/bin/env bash
# A fullscreen game keeps running when another window takes the focus without
# minimising it: the window is not iconified, the display keeps the game's mode
# and the frames go on (counted on the game's world lines). Escape then
# restores the desktop's mode and exits 0.
. "$(dirname "$0")/lib.sh"
add_window_size_mode
start_wm
start_game
press F1
wait_for_screen 1536x864 || fail "F1 did not switch the display to 1536x864 (it is $(screen_size))"
focus_game "no game window with the focus in fullscreen"

xmessage -geometry 300x100+1100+600 -title "Another window" "another window" &
other_pid=$!
track "$other_pid"
other=$(wait_for_window "Another window") || fail "the other window did not appear"
focus "$other"
sleep 1
xprop -id "$game_window" _NET_WM_STATE | grep -q HIDDEN && fail "the game was minimised when another window took the focus"
xwininfo -id "$game_window" | grep -q 'Map State: IsViewable' || fail "the game window is no longer shown"
[ "$(screen_size)" = 1536x864 ] || fail "the display left the game's mode: $(screen_size)"
# The game runs on behind the other window: its frames go on.
behind=$(frames)
wait_for_frames $((behind + 10)) || fail "no frames behind the other window: the game stopped"
kill "$other_pid" 2>/dev/null || true

focus "$game_window"
press Escape
status=$(wait_for_exit) || fail "Escape did not end the program"
[ "$status" = 0 ] || fail "exit code $status after Escape"
wait_for_screen 1920x1080 || fail "the desktop's mode did not come back after Escape (it is $(screen_size))"
