#!/usr/bin/env bash
# Xvfb offers one display mode (1920x1080), so F1 asks whether to go on windowed.
# Return (Yes) keeps the game running windowed, and the next F1 asks again; so
# does closing the box with the window manager's close button (no answer: Yes);
# Escape (No) ends the program after "Program Will Now Close.".
. "$(dirname "$0")/lib.sh"
start_wm
start_game
f1_and_answer Return
refocus_game
sleep 0.5
[ -f "$WORK/game.status" ] && fail "the game ended after Yes"
s=$(shot windowed-again)
[ "$(probe "$s" size)" = "1536 864" ] || fail "the window is not 1536x864 after Yes"
# The Linux game's box only: Windows' Yes/No box has no close button (under wine
# the window manager's close answers as Escape does, No).
if [ -z "${KWSHOOTER_EXE:-}" ]; then
  press F1
  box=$(wait_for_window "Tavi GL") || fail "no fullscreen question after the second F1"
  wmctrl -i -c "$box"  # the window manager's close button: it asks the box to close
  wait_until no_window "Tavi GL" || fail "the window manager did not close the question"
  focus_game "no game window after the question was closed by the window manager (did the game end?)"
  frames_then=$(frames)
  wait_for_frames "$frames_then" || fail "the game stands still after the question was closed"
  [ -f "$WORK/game.status" ] && fail "the game ended when the question was closed"
  viewable_windows ERROR | grep -q . && fail "\"Program Will Now Close.\" after the question was closed"
fi
f1_and_answer Escape
closing=$(wait_for_window "ERROR") || fail "no \"Program Will Now Close.\" box after No"
focus "$closing"
press Return
status=$(wait_for_exit) || fail "the program did not end after No"
[ "$status" = 1 ] || fail "exit code $status after No (a window that cannot be opened is a failure: 1)"
grep -q "Tavi GL" "$WORK/game.err" && fail "the question went to standard error although a box could be shown"
exit 0
