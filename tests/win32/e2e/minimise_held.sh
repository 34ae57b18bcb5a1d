#!/usr/bin/env bash
# A minimised game stands still. Minimised as soon as its window is mapped, for
# longer than a waiting player lives (the first critter reaches it about 3.5 s
# into the game), then restored: the first frame after is a short one, with
# the player alive where it stood, and the game takes the keys again (Right
# walks the player on). Checked on the game's own world lines
# (KWSHOOTER_WORLD_LINES) rather than on screenshots, so that nothing depends
# on how long the machine takes between the restore and a picture.
. "$(dirname "$0")/../../e2e/lib.sh"
. "$(dirname "$0")/../../e2e/pause_check.sh"
lines="$WORK/world.lines"
export KWSHOOTER_WORLD_LINES="$lines"
start_wm
start_game
xdotool windowminimize --sync "$game_window" || fail "cannot minimise"
xprop -id "$game_window" _NET_WM_STATE | grep -q HIDDEN || fail "the window manager did not minimise the window"
before=$(still_frames) || fail "the game went on running frames while minimised"
sleep 8
[ -f "$WORK/game.status" ] && fail "the game ended while minimised"
[ "$(frames)" = "$before" ] || fail "frames ran while minimised: $before, then $(frames)"
wmctrl -i -a "$game_window" || fail "cannot restore"
focus "$game_window"
wait_for_frames "$before" || fail "the game did not run again after the restore"
stood=$(awk -v f="$before" '$1 == f {print $4}' "$lines")
hold Right
walked=''
for _ in $(seq 1 100); do
  walked=$(awk -v f="$before" -v x="$stood" '$1 ~ /^[0-9]+$/ && $1 > f && $4 > x {print $1; exit}' "$lines")
  [ -n "$walked" ] && break
  sleep 0.1
done
release Right
[ -n "$walked" ] || fail "the player did not walk on Right after the restore: the game does not take the keys"
echo "the player walked on from x $stood by frame $walked"
press Escape
[ "$(wait_for_exit)" = 0 ] || fail "exit code after Escape"
check_pause "$lines" "$before" 8
