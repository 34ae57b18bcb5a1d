#!/usr/bin/env bash
# A minimised game stands still. Minimised early in the run for longer than a
# waiting player lives (the first critter reaches it about 3.5 s into the
# game), then restored: the player is alive, and walks on Right.
# (The first frame after the restore spans the whole pause: from between about
# 0.7 s and 3.4 s into the game, that one long step carries the critter past
# the player, so a game that stood still shows the player alive.)
. "$(dirname "$0")/../../e2e/lib.sh"
start_wm
start_game
sleep 0.8
xdotool windowminimize --sync "$game_window" || fail "cannot minimise"
xprop -id "$game_window" _NET_WM_STATE | grep -q HIDDEN || fail "the window manager did not minimise the window"
sleep 4
[ -f "$WORK/game.status" ] && fail "the game ended while minimised"
wmctrl -i -a "$game_window" || fail "cannot restore"
focus "$game_window"
a=$(shot restored)
# Game Over moves the view off the corridor: no terrain is left on the screen.
[ "$(probe "$a" count 0 0 1536 864 178 255 127)" -gt 100000 ] ||
  fail "Game Over after the restore: the game ran while minimised"
hold Right
sleep 0.4
release Right
b=$(shot walked)
cmp -s "$a" "$b" && fail "the player did not walk after the restore: the game is not running"
press Escape
[ "$(wait_for_exit 10)" = 0 ] || fail "exit code after Escape"
