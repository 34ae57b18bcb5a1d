#!/usr/bin/env bash
# A close request through the window manager (WM_DELETE_WINDOW) ends the
# program with exit code 0.
. "$(dirname "$0")/lib.sh"
start_wm
start_game
sleep 0.5
wmctrl -c "Computer Graphics" || fail "wmctrl could not ask the window to close"
status=$(wait_for_exit) || fail "the close request did not end the program"
[ "$status" = 0 ] || fail "exit code $status after a close request"
