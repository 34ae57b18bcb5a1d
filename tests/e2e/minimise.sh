#!/usr/bin/env bash
# Minimise and restore: the game comes back and goes on running.
. "$(dirname "$0")/lib.sh"
start_wm
start_game
# Early in the run, while the first critter is still far from the waiting
# player: a still picture would then mean a stopped game, not a finished one.
sleep 0.8
xdotool windowminimize --sync "$game_window" || fail "cannot minimise"
xprop -id "$game_window" _NET_WM_STATE | grep -q HIDDEN || fail "the window manager did not minimise the window"
sleep 0.6
[ -f "$WORK/game.status" ] && fail "the game ended while minimised"
wmctrl -i -a "$game_window" || fail "cannot restore"
sleep 0.3
a=$(shot restored-a)
sleep 0.3
b=$(shot restored-b)
cmp -s "$a" "$b" && fail "the picture did not change after the restore: the game is not running"
press Escape
[ "$(wait_for_exit 10)" = 0 ] || fail "exit code after Escape"
