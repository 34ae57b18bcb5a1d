#!/usr/bin/env bash
# Ctrl fires a bullet: with Up held it flies up from the player, a white square.
. "$(dirname "$0")/lib.sh"
start_wm
start_game
sleep 0.4
hold Up Control_L
sleep 0.1
best=0
for i in 1 2 3 4 5; do
  s=$(shot "bullet$i")
  white=$(probe "$s" count 0 0 1536 864 255 255 255)
  [ "$white" -gt "$best" ] && best=$white
done
release Up Control_L
[ "$best" -ge 9 ] || fail "no bullet on any of five screenshots (most white pixels: $best)"
press Escape
[ "$(wait_for_exit 10)" = 0 ] || fail "exit code after Escape"
