#!/usr/bin/env bash
# Fullscreen for real, on an X server that has a mode of the window's size: F1
# switches the display to 1536x864 and hides the cursor; the next F1 brings the
# desktop's 1920x1080 and the cursor back; Escape in fullscreen restores the
# desktop's mode too.
. "$(dirname "$0")/lib.sh"
[ "$(screen_size)" = 1920x1080 ] || fail "the desktop is $(screen_size), not 1920x1080"
start_game
wait_for_cursor visible || fail "the cursor is hidden in windowed mode"

# F1 from windowed: the display at the window's size, the window covering it,
# no cursor over it, the game drawn.
enter_fullscreen() {
  press F1
  check_fullscreen_window
  wait_for_cursor hidden || fail "the cursor is shown in fullscreen"
}

enter_fullscreen

press F1
wait_for_screen 1920x1080 || fail "the second F1 did not bring back 1920x1080 (it is $(screen_size))"
focus_game "no game window with the focus after leaving fullscreen"
wait_for_cursor visible || fail "the cursor stayed hidden after leaving fullscreen"

enter_fullscreen
press Escape
status=$(wait_for_exit) || fail "Escape did not end the program in fullscreen"
[ "$status" = 0 ] || fail "exit code $status after Escape"
wait_for_screen 1920x1080 || fail "the desktop's mode did not come back after Escape (it is $(screen_size))"
