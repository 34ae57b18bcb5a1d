#!/usr/bin/env bash
# Fullscreen for real under wine: on an Xvfb that also offers 1536x864, F1
# switches the screen to that mode with the game's window covering it, and F1
# again brings back 1920x1080; Escape in fullscreen restores it too.
. "$(dirname "$0")/../../e2e/lib.sh"
add_window_size_mode
start_wm
start_game
[ "$(screen_size)" = 1920x1080 ] || fail "the desktop is $(screen_size)"

enter_fullscreen() {
  press F1
  check_fullscreen_window
}

enter_fullscreen
press F1
wait_for_screen 1920x1080 || fail "the second F1 did not bring back 1920x1080 (it is $(screen_size))"
focus_game "no game window with the focus after leaving fullscreen"
enter_fullscreen
press Escape
status=$(wait_for_exit) || fail "Escape did not end the program in fullscreen"
[ "$status" = 0 ] || fail "exit code $status after Escape"
wait_for_screen 1920x1080 || fail "the desktop's mode did not come back after Escape (it is $(screen_size))"
