#!/usr/bin/env bash
# Either Ctrl fires a bullet: with Up held it flies up from the player, a white
# square. And Escape still ends the game while Ctrl is held.
. "$(dirname "$0")/lib.sh"
start_wm
start_game
sleep 0.4
# fired_with CTRL: the most white pixels on five screenshots while Up and CTRL are held.
fired_with() {
  hold Up "$1"
  sleep 0.1
  local best=0 i s white
  for i in 1 2 3 4 5; do
    s=$(shot "bullet-$1-$i")
    white=$(probe "$s" count 0 0 1536 864 255 255 255)
    [ "$white" -gt "$best" ] && best=$white
  done
  release Up "$1"
  echo "$best"
}
best=$(fired_with Control_L)
[ "$best" -ge 9 ] || fail "no bullet from the left Ctrl on any of five screenshots (most white pixels: $best)"
# The first bullet has hit the ceiling by now.
sleep 0.6
best=$(fired_with Control_R)
[ "$best" -ge 9 ] || fail "no bullet from the right Ctrl on any of five screenshots (most white pixels: $best)"
hold Control_R
press Escape
status=$(wait_for_exit 10) || fail "Escape with Ctrl held did not end the game"
[ "$status" = 0 ] || fail "exit code $status after Escape"
