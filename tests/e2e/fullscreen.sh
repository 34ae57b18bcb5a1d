#!/usr/bin/env bash
# Fullscreen for real, on an X server that has a mode of the window's size: F1
# switches the display to 1536x864 and hides the cursor; the next F1 brings the
# desktop's 1920x1080 and the cursor back; Escape in fullscreen restores the
# desktop's mode too.
. "$(dirname "$0")/lib.sh"
[ "$(screen_size)" = 1920x1080 ] || fail "the desktop is $(screen_size), not 1920x1080"
start_game
xdotool mousemove 700 400
sleep 0.3
[ "$("$CURSOR_PROBE")" = visible ] || fail "the cursor is hidden in windowed mode"

# F1 from windowed: the display at the window's size, the window covering it,
# no cursor over it, the game drawn.
enter_fullscreen() {
  press F1
  wait_for_screen 1536x864 || fail "F1 did not switch the display to 1536x864 (it is $(screen_size))"
  game_window=$(wait_for_window "Computer Graphics") || fail "no game window in fullscreen"
  focus "$game_window"
  geometry=$(xwininfo -id "$game_window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
  [ "$geometry" = "1536x864+0+0" ] || fail "the fullscreen window is $geometry"
  xdotool mousemove 700 400
  sleep 0.3
  [ "$("$CURSOR_PROBE")" = hidden ] || fail "the cursor is shown in fullscreen"
  s=$(shot fullscreen)
  # The backdrop shows whether the player is alive (above and below the
  # corridor) or not (everywhere); an undrawn window has none of it.
  [ "$(probe "$s" count 0 0 1536 864 0 178 127 2)" -gt 100000 ] || fail "no game on the fullscreen window"
}

enter_fullscreen

press F1
wait_for_screen 1920x1080 || fail "the second F1 did not bring back 1920x1080 (it is $(screen_size))"
game_window=$(wait_for_window "Computer Graphics") || fail "no game window after leaving fullscreen"
focus "$game_window"
xdotool mousemove 700 400
sleep 0.3
[ "$("$CURSOR_PROBE")" = visible ] || fail "the cursor stayed hidden after leaving fullscreen"

enter_fullscreen
press Escape
status=$(wait_for_exit 10) || fail "Escape did not end the program in fullscreen"
[ "$status" = 0 ] || fail "exit code $status after Escape"
wait_for_screen 1920x1080 || fail "the desktop's mode did not come back after Escape (it is $(screen_size))"
