#!/usr/bin/env bash
# pause.sh minimise|question|switch: the game stands still through a pause
# longer than an idle player lives (the first critter reaches it about 3.5 s
# into the game). kwplay records the game; the pause starts as soon as the
# window is mapped, and the recording is checked afterwards with kwsim, so
# nothing here depends on how fast the machine is:
#   minimise  minimised, then restored;
#   question  F1 on a display without the window's mode, the fullscreen question
#             answered Yes after the wait;
#   switch    F1 on a display with it (the Xorg dummy server): the window is
#             closed and opened again fullscreen, and the window manager, stopped
#             meanwhile, maps the new window only after the wait.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/pause_check.sh"
what=${1:-}
case $what in minimise | question | switch) ;; *) fail "usage: pause.sh minimise|question|switch" ;; esac
pause=8
recording="$WORK/pause.replay"

start_wm
wm_pid=${started##* }
# A stopped window manager goes on before the case ends it, passed or failed.
trap 'status=$?; kill -CONT "$wm_pid" 2>/dev/null; (exit "$status"); end_case' EXIT
start_game "$KWPLAY" --record "$recording"

frames() { grep -c '^frame ' "$recording" || true; }

case $what in
  minimise)
    xdotool windowminimize --sync "$game_window" || fail "cannot minimise"
    wait_minimised "$game_window" || fail "the window manager did not minimise the window"
    ;;
  question)
    press F1
    box=$(wait_for_window "Tavi GL") || fail "no fullscreen question after F1"
    ;;
  switch)
    kill -STOP "$wm_pid"
    press F1
    ;;
esac
before=$(still_frames) || fail "the game went on running frames during the pause"
sleep "$pause"
[ -f "$WORK/game.status" ] && fail "the game ended during the pause"
[ "$(frames)" = "$before" ] || fail "frames ran during the pause: $before, then $(frames)"

case $what in
  minimise)
    wmctrl -i -a "$game_window" || fail "cannot restore"
    focus "$game_window"
    ;;
  question)
    focus "$box"
    press Return
    refocus_game
    ;;
  switch)
    kill -CONT "$wm_pid"
    check_fullscreen_window
    ;;
esac
wait_for_frames $((before + 10)) || fail "the game did not run again after the pause"
press Escape
status=$(wait_for_exit) || fail "Escape did not end kwplay"
[ "$status" = 0 ] || fail "exit code $status after Escape"

"$KWSIM" --final "$recording" >"$WORK/kwsim.out" || fail "kwsim rejects the recording"
# The pause is in no frame: no frame lasts as long as it.
main_board_takes "$recording" "$pause"
cmp -s "$WORK/game.out" "$WORK/kwsim.out" || fail "kwsim ends the recording in another state"
"$KWSIM" "$recording" | world_facts >"$WORK/facts"
check_pause "$WORK/facts" "$before" "$pause"
