#!/usr/bin/env bash
# pause.sh minimise|question|switch|move: kwshooter.exe under wine stands still
# through a pause longer than an idle player lives (the first critter reaches
# it about 3.5 s into the game). The game writes a line of the world after
# each frame (KWSHOOTER_WORLD_LINES): the frames stand still during the pause,
# and the lines are checked afterwards, so nothing here depends on how fast
# the machine is. The pause starts as soon as the window is mapped:
#   minimise  minimised, then restored;
#   question  F1 on a display without the window's mode, the fullscreen
#             question answered Yes after the wait;
#   switch    F1 on a display with it: the window is closed and opened again
#             fullscreen. Nothing here can hold wine's switch for long, so the
#             check is on the game's lines: the frame after the switch holds
#             only a small part of the time the switch took on the game's clock;
#   move      in a wine desktop of its own, where wine's windows are not the
#             window manager's: the window menu (Alt+Space) and its Move, and
#             the system's move-and-size loop runs until Return, with the
#             window moved by the arrow keys meanwhile.
. "$(dirname "$0")/../../e2e/lib.sh"
. "$(dirname "$0")/../../e2e/pause_check.sh"
what=${1:-}
case $what in minimise | question | switch | move) ;; *) fail "usage: pause.sh minimise|question|switch|move" ;; esac
pause=8
lines="$WORK/world.lines"
export KWSHOOTER_WORLD_LINES="$lines"

[ "$what" = switch ] && add_window_size_mode
if [ "$what" = move ]; then
  # The window manager's own bindings (Alt+Space is its window menu) left out:
  # the keys go to the wine desktop, and to the system's loops in it.
  printf '%s\n' '<?xml version="1.0"?>' '<openbox_config xmlns="http://openbox.org/3.4/rc">' \
    '<keyboard></keyboard><mouse></mouse></openbox_config>' >"$WORK/openbox.xml"
  openbox --config-file "$WORK/openbox.xml" >"$WORK/wm.log" 2>&1 &
  track $!
  sleep 0.5
  # The game's window is wine's, inside the desktop window: the keyboard focus
  # goes to the desktop window.
  eval "lib_$(declare -f focus)"
  focus() {
    local desktop
    desktop=$(wait_for_window "kwpause - Wine desktop") || fail "no wine desktop window"
    lib_focus "$desktop"
  }
  focus_game() {
    game_window=$(wait_for_window "Computer Graphics") || fail "${1:-no game window}"
    focus "$game_window"
  }
  wineserver -k 2>/dev/null
  wineserver -p </dev/null >/dev/null 2>&1
  start_game wine explorer /desktop=kwpause,1920x1080 "$KWSHOOTER_EXE"
else
  start_wm
  start_game
fi

# Where the window is on the screen, as X,Y.
position() { xwininfo -id "$game_window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x "," y}'; }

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
    press F1
    check_fullscreen_window
    wait_for_frames "$(frames)" || fail "the game did not run after the switch"
    press Escape
    status=$(wait_for_exit) || fail "Escape did not end the game"
    [ "$status" = 0 ] || fail "exit code $status after Escape"
    check_switch "$lines"
    exit 0
    ;;
  move)
    moved_from=$(position)
    press alt+space
    before=$(still_frames) || fail "the window menu did not hold the game's loop"
    press m
    ;;
esac
before=$(still_frames) || fail "the game went on running frames during the pause"
[ "$what" = move ] && press Right Right Right Down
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
  move)
    press Return
    ;;
esac
wait_for_frames $((before + 10)) || fail "the game did not run again after the pause"
if [ "$what" = move ]; then
  [ "$(position)" != "$moved_from" ] || fail "the window is still at $moved_from: there was no move loop"
  echo "the window moved from $moved_from to $(position)"
fi
press Escape
status=$(wait_for_exit) || fail "Escape did not end the game"
[ "$status" = 0 ] || fail "exit code $status after Escape"
check_pause "$lines" "$before" "$pause"
