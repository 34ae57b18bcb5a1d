#!/usr/bin/env bash
# Either Ctrl fires a bullet: with Up held it flies up from the player, a white
# square. And Escape still ends the game while Ctrl is held.
. "$(dirname "$0")/lib.sh"
steady_clock
start_wm
start_game
white() { probe "$1" count 0 0 1536 864 255 255 255; }
bullet_shown() { [ "$(white "$1")" -ge 9 ]; }
no_bullet() { [ "$(white "$1")" -lt 9 ]; }
# fired_with CTRL: a bullet shows while Up and CTRL are held (one leaves every
# 0.3 s of the game's time while they are).
fired_with() {
  shot_until "before-$1" 60 no_bullet >/dev/null || fail "a bullet is still in flight before $1"
  hold Up "$1"
  local s status=0
  s=$(shot_until "bullet-$1" 60 bullet_shown) || status=1
  release Up "$1"
  [ "$status" = 0 ] || fail "no bullet from $1 on any of 60 screenshots (white pixels on the last: $(white "$s"))"
}
fired_with Control_L
fired_with Control_R
hold Control_R
press Escape
status=$(wait_for_exit) || fail "Escape with Ctrl held did not end the game"
[ "$status" = 0 ] || fail "exit code $status after Escape"
