#!/usr/bin/env bash
# Minimise and restore: the game comes back and goes on running (its frames,
# counted on the world lines it writes, go on after the restore).
. "$(dirname "$0")/lib.sh"
start_wm
start_game
wait_for_frames 10 || fail "the game stepped no frames"
xdotool windowminimize --sync "$game_window" || fail "cannot minimise"
wait_minimised "$game_window" || fail "the window manager did not minimise the window"
sleep 0.6
[ -f "$WORK/game.status" ] && fail "the game ended while minimised"
wmctrl -i -a "$game_window" || fail "cannot restore"
restored=$(frames)
wait_for_frames $((restored + 10)) || fail "no frames after the restore: the game is not running"
# (The window manager's restore is drawn over a few pictures first.)
terrain() { [ "$(probe "$1" count 0 0 1536 864 178 255 127)" -gt 100000 ]; }
shot_until restored 50 terrain >/dev/null || fail "no terrain on the screen after the restore"
press Escape
[ "$(wait_for_exit)" = 0 ] || fail "exit code after Escape"
