#!/usr/bin/env bash
# Either Ctrl fires a bullet: with Up held it flies up from the player, a white
# square. And Escape still ends the game while Ctrl is held. The world is held
# still between the steps: the case takes 100 frames of the world, less than
# the 2 s before the first critter fires.
. "$(dirname "$0")/lib.sh"
steady_clock
hold_world
start_wm
start_game
white() { probe "$1" count 0 0 1536 864 255 255 255; }
bullet_shown() { [ "$(white "$1")" -ge 9 ]; }
# The fire timer runs past 0.3 s.
let_world_go 20
# fired_with CTRL: Up and CTRL (by its keycode, so no other Ctrl comes down
# with it) held in the held world fire one bullet, at the player's centre; ten
# frames take it up, clear of the player, and the picture shows it. Then it
# flies on to the ceiling, and is gone.
fired_with() {
  local s ctrl
  ctrl=$(keycode "$1")
  [ "$(bullets)" = 0 ] || fail "$(bullets) bullets before $1"
  s=$(shot "before-$1")
  bullet_shown "$s" && fail "a bullet shows before $1 ($(white "$s") white pixels)"
  hold Up "$ctrl"
  wait_for_bullets 1 || fail "no bullet fired with Up and $1 held ($(bullets) on the last world line)"
  let_world_go 10
  s=$(shot "bullet-$1")
  bullet_shown "$s" || fail "no bullet from $1 on the picture (white pixels: $(white "$s"))"
  release Up "$ctrl"
  let_world_go 30
  [ "$(bullets)" = 0 ] || fail "the bullet from $1 did not leave ($(bullets) bullets)"
}
fired_with Control_L
fired_with Control_R
hold "$(keycode Control_R)"
press Escape
status=$(wait_for_exit) || fail "Escape with Ctrl held did not end the game"
[ "$status" = 0 ] || fail "exit code $status after Escape"
