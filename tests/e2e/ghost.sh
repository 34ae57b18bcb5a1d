#!/usr/bin/env bash
# kwshooter --ghost FILE races the recording in FILE: a run that walks to the
# left wall and waits there is drawn at the wall in the ghost's colour, where
# kwsim --ghost --png draws it, while the player waits at the start. A ghost
# that kwsim rejects is refused in kwsim's words before any window opens (in
# a box too, on Windows). On Linux, kwplay --record --ghost records the race
# as an ordinary run, and its picture, the world held at a moment of it, is
# kwsim's of the recording: the ghost where it stood then, and the difference
# in the corner.
. "$(dirname "$0")/lib.sh"
draw_preload=${KWSHOOTER_PRELOAD:-}  # for kwsim too, before the steady clock joins it
ghost_colour="255 102 255"
# The ghost stands at the wall from 0.7 s into its run to its death at 4.1 s.
printf 'frequency 60\nrepeat 40 1 left\nrepeat 400 1\n' >"$WORK/ghost.replay"
start_wm

rm -f "$WORK/bad.status"
printf 'frequency 60\nframe 1 jump\n' >"$WORK/bad.replay"
said=$("$KWSIM" --final "$WORK/bad.replay" 2>&1 >/dev/null) && fail "kwsim takes the bad ghost"
( set +e
  LD_PRELOAD=$draw_preload "$KWSHOOTER" --ghost "$WORK/bad.replay" >/dev/null 2>"$WORK/bad.err"
  echo $? >"$WORK/bad.status" ) &
track $!
# ended: the refused game has ended (on Windows once its box is answered).
ended() {
  [ -f "$WORK/bad.status" ] && return 0
  local box
  box=$(viewable_windows ERROR | head -n 1)
  [ -n "$box" ] && focus "$box" && press Return
  return 1
}
wait_until ended || fail "kwshooter --ghost with a ghost kwsim rejects did not end"
[ "$(cat "$WORK/bad.status")" = 2 ] || fail "exit status $(cat "$WORK/bad.status") for a ghost kwsim rejects"
# (Windows writes its lines with CR LF.)
tr -d '\r' <"$WORK/bad.err" | grep -qxF "kwshooter: cannot race the ghost '$WORK/bad.replay': ${said#kwsim: }" ||
  fail "a ghost kwsim rejects ($said): $(cat "$WORK/bad.err")"
no_window "Computer Graphics" || fail "a game window opened for a ghost kwsim rejects"

steady_clock
start_game "$KWSHOOTER" --ghost "$WORK/ghost.replay"
wait_for_game_time 1 || fail "the game's time does not run"
s=$(shot racing)
late=$(game_time)
# A critter reaches the waiting player 3.5 s into the game.
awk -v t="$late" 'BEGIN {exit !(t < 3.3)}' || fail "the picture came $late s into the game"
printf 'frequency 60\nrepeat 120 1\n' |
  LD_PRELOAD=$draw_preload "$KWSIM" --ghost "$WORK/ghost.replay" --png "$WORK/kwsim.png" >/dev/null ||
  fail "kwsim --ghost --png failed"
expected=$(probe "$WORK/kwsim.png" bounds $ghost_colour)
[ "${expected##* }" -gt 800 ] || fail "kwsim draws no ghost: $expected"
seen=$(probe "$s" bounds $ghost_colour)
[ "$seen" = "$expected" ] || fail "the ghost's colour is at $seen (box and pixels) on the screen, at $expected in kwsim's picture"
press Escape
[ "$(wait_for_exit)" = 0 ] || fail "exit code after Escape"

[ -n "${KWPLAY:-}" ] || exit 0
recording="$WORK/race.replay"
# The moving frames by the recording: kwplay writes no world lines.
moving_frames() { local n; n=$(grep -c '^frame [1-9]' "$recording" 2>/dev/null) || true; echo "${n:-0}"; }
hold_world
start_game "$KWPLAY" --record "$recording" --ghost "$REPLAYS/win.replay"
hold Right space
wait_until grep -qE '^frame 0 (.* )?right space' "$recording" || fail "the held keys never reached the world"
let_world_go 110  # past the first platform at 105 frames; jumping on, the player dies at 120
s=$(shot race)
LD_PRELOAD=$draw_preload "$KWSIM" --ghost "$REPLAYS/win.replay" --png "$WORK/kwsim-race.png" "$recording" \
  >"$WORK/differences" || fail "kwsim --ghost rejects the race's recording"
grep -qE '^platform 1 x [^ ]+ player [0-9.]+ ghost [0-9.]+ [-+]?[0-9.]+$' "$WORK/differences" ||
  fail "the player passed no platform: $(head -n 1 "$WORK/differences")"
expected=$(probe "$WORK/kwsim-race.png" bounds $ghost_colour)
seen=$(probe "$s" bounds $ghost_colour)
[ "$seen" = "$expected" ] || fail "the racing ghost is at $seen on the screen, at $expected in kwsim's picture"
# The difference, in white in the band above the corridor on the left.
corner() { probe "$1" count 0 0 512 66 255 255 255; }
[ "$(corner "$WORK/kwsim-race.png")" -gt 100 ] || fail "kwsim's picture shows no difference in the corner"
[ "$(corner "$s")" = "$(corner "$WORK/kwsim-race.png")" ] ||
  fail "the corner shows $(corner "$s") white pixels, kwsim's picture $(corner "$WORK/kwsim-race.png")"
release Right space
press Escape
[ "$(wait_for_exit)" = 0 ] || fail "exit code after Escape"
"$KWSIM" --final "$recording" >"$WORK/kwsim.out" || fail "kwsim rejects the race's recording"
cmp -s "$WORK/game.out" "$WORK/kwsim.out" || fail "kwplay's state line after the race is not kwsim's"
