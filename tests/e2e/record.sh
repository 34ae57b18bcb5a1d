#!/usr/bin/env bash
# kwplay --record: a session driven by real key events in the real window (walk,
# jump, aim, fire, a fullscreen toggle with its question answered, a minimise
# and a restore), ended with Escape. kwsim replaying the recording must end in
# exactly the state line that kwplay printed.
. "$(dirname "$0")/lib.sh"
start_wm
start_game "$KWPLAY" --record "$WORK/session.replay"
# seen NAME ...: waits up to 30 s for a recorded frame that holds each of the
# keys so named, however few frames a loaded machine steps while they are held.
seen() {
  local pattern=$(printf '(?=.* %s( |$))' "$@")
  for _ in $(seq 1 300); do
    grep -qP "^frame [0-9]+$pattern" "$WORK/session.replay" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no recorded frame holds $*"
}
hold Right; seen right; hold space; seen right space; release space Right
hold Up Control_L; seen up ctrl; release Up Control_L
hold d w; seen d w; release d w
f1_and_answer Return
refocus_game
hold Left; seen left; release Left
xdotool windowminimize --sync "$game_window" || fail "cannot minimise"
sleep 0.6
wmctrl -i -a "$game_window" || fail "cannot restore"
focus "$game_window"
hold Right Control_R; seen right ctrl; release Right Control_R
press Escape
status=$(wait_for_exit) || fail "Escape did not end kwplay"
[ "$status" = 0 ] || fail "exit code $status after Escape"

recording="$WORK/session.replay"
head -n 1 "$recording" | grep -qE '^frequency [0-9]+$' || fail "the recording does not start with its frequency"
frames=$(grep -c '^frame ' "$recording")
# However few frames a loaded machine steps, each hold above has one or more
# (checked below), and there are more between them.
[ "$frames" -gt 10 ] || fail "only $frames frames recorded"
for key in right space up ctrl d w left; do
  grep -qE "^frame [0-9]+( [a-z]+)* $key( |$)" "$recording" || fail "no frame with $key held in the recording"
done
# The time minimised and the time the question waited are in no frame: the
# recording holds the ticks the world saw (pause.sh checks the pauses themselves).

[ "$(wc -l <"$WORK/game.out")" = 1 ] || fail "kwplay printed $(wc -l <"$WORK/game.out") lines"
"$KWSIM" --final "$recording" >"$WORK/kwsim.out" || fail "kwsim rejects the recording"
cmp -s "$WORK/game.out" "$WORK/kwsim.out" || fail "kwsim ends the recording in another state:
  kwplay: $(cut -c1-300 "$WORK/game.out")
  kwsim:  $(cut -c1-300 "$WORK/kwsim.out")"
grep -q "\"frame\":$frames," "$WORK/game.out" || fail "the state line is not that of frame $frames"
main_board_takes "$recording" 2
