# Shared by the end-to-end cases: the real kwshooter in a private X server with a
# window manager, driven by real key events (XTEST) and checked on screenshots.
# Expects KWSHOOTER, PNG_PROBE and WORK (a scratch directory) in the environment;
# KWSHOOTER_PRELOAD, if set, is preloaded into the game (sanitizer builds).
# A case ends what it started, by process id, and removes WORK when it ends,
# passed or failed (KW_KEEP_TEST_FILES=1 keeps it, to look at the screenshots).
set -eu
mkdir -p "$WORK"

game_pid='' game_wrapper='' started=''
# track PID: a process of the case's own (a child of this shell), ended with it.
track() { started="$started $1"; }
end_case() {
  local status=$? pid
  set +e
  # The game is the wrapper's child: once its status is written it is gone.
  [ -n "$game_pid" ] && [ ! -f "$WORK/game.status" ] && kill "$game_pid" 2>/dev/null
  for pid in $game_wrapper $started; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  [ "${KW_KEEP_TEST_FILES:-}" = 1 ] || rm -rf "$WORK"
  exit "$status"
}
trap end_case EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -n "${last_shot:-}" ] && echo "  last screenshot: $last_shot" >&2
  [ -f "$WORK/game.err" ] && sed 's/^/  game stderr: /' "$WORK/game.err" >&2
  exit 1
}

# start_wm: a window manager, for WM_DELETE_WINDOW, iconify and focus.
start_wm() {
  openbox >"$WORK/wm.log" 2>&1 &
  track $!
  sleep 0.5
}

# steady_clock: the games started after it run on a steady clock, 1/60 s a
# frame, for a case that needs the world to play out as it does at full speed
# (a walk past critters) on a loaded machine: on Linux preloaded into the game
# (tests/sdl/steady_clock.c), under wine a build of the game with the clock
# linked in (tests/win32/steady_clock.c). Only the Linux one can hold the world.
steady_clock() {
  KWSHOOTER_PRELOAD="${STEADY_CLOCK:-} ${KWSHOOTER_PRELOAD:-}"
  [ -z "${KWSHOOTER_STEADY_EXE:-}" ] || KWSHOOTER_EXE=$KWSHOOTER_STEADY_EXE
}

# hold_world: the games started after it (on the steady clock) hold the world
# still from their first frame, drawn and reading keys, until let_world_go
# lets it take frames: a case that checks a moment of the world gets it by
# frames, not by being quick.
hold_world() {
  export STEADY_CLOCK_FRAMES="$WORK/clock.frames"
  world_allowed=0
  echo 0 >"$STEADY_CLOCK_FRAMES"
}

# let_world_go FRAMES: lets the held world take FRAMES more frames of 1/60 s,
# and waits (up to 30 s) until it has, and stands still again.
let_world_go() {
  world_allowed=$((world_allowed + $1))
  echo "$world_allowed" >"$STEADY_CLOCK_FRAMES.new"
  mv "$STEADY_CLOCK_FRAMES.new" "$STEADY_CLOCK_FRAMES"
  wait_until world_took_its_frames ||
    fail "the world took $(moving_frames) of the $world_allowed frames it was let go"
}
world_took_its_frames() { [ "$(moving_frames)" -ge "$world_allowed" ]; }

# moving_frames: how many frames took time, by the world lines.
moving_frames() { awk '$1 ~ /^[0-9]+$/ && $2 > 0 {n++} END {print n + 0}' "$WORK/world.lines" 2>/dev/null || echo 0; }

# bullets: how many bullets the world holds, by its last line.
bullets() { awk '$1 ~ /^[0-9]+$/ {n = $9} END {print n + 0}' "$WORK/world.lines" 2>/dev/null || echo 0; }

# wait_for_bullets COUNT: waits up to 30 s for the world to hold COUNT bullets.
wait_for_bullets() { wait_until holds_bullets "$1"; }
holds_bullets() { [ "$(bullets)" = "$1" ]; }

# start_game [COMMAND ARG ...]: runs the game (or COMMAND, a program that opens
# the game's window) in the background; game_pid holds its process, and its exit
# status lands in $WORK/game.status. The game writes a line of the world after
# each frame to $WORK/world.lines (unless KWSHOOTER_WORLD_LINES says where).
start_game() {
  rm -f "$WORK/game.status" "$WORK/game.pid"
  [ $# -gt 0 ] || set -- "$KWSHOOTER"
  ( set +e
    export KWSHOOTER_WORLD_LINES=${KWSHOOTER_WORLD_LINES:-$WORK/world.lines}
    LD_PRELOAD=${KWSHOOTER_PRELOAD:-} "$@" >"$WORK/game.out" 2>"$WORK/game.err" &
    echo $! >"$WORK/game.pid"
    wait $!
    echo $? >"$WORK/game.status" ) &
  game_wrapper=$!
  while [ ! -s "$WORK/game.pid" ]; do sleep 0.01; done
  game_pid=$(cat "$WORK/game.pid")
  focus_game "no window titled \"Computer Graphics\""
}

# The waits below return as soon as their state is there; their bounds are
# only there to end a case that will never get it, so they leave a loaded
# machine plenty of room.

# wait_until TEST [ARG ...]: waits up to 30 s for TEST ARG ... to hold.
wait_until() {
  for _ in $(seq 1 300); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# focus ID: makes the window the one that key events go to, and waits until it is.
focus() {
  for _ in $(seq 1 300); do
    xdotool windowactivate "$1" 2>/dev/null || true
    # Then a moment, as a player takes, before the keys: a window that has just
    # been mapped or switched the display mode can miss a key sent at once.
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "window $1 never got the keyboard focus"
}

# focus_game [WHY]: the game's window made the one that key events go to; sets
# game_window. The window is found by its title again on each try: a display
# switch replaces it, and the old one can stay mapped for a while beside the
# new. Fails with WHY (or the default) if no game window ever takes the focus.
focus_game() {
  local id
  for _ in $(seq 1 300); do
    for id in $(viewable_windows "Computer Graphics"); do
      xdotool windowactivate "$id" 2>/dev/null || true
      if [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((id))" ]; then
        game_window=$id
        sleep 0.3  # as in focus
        return 0
      fi
    done
    sleep 0.1
  done
  fail "${1:-no game window ever got the keyboard focus}"
}

# frames: how many frames the game has stepped so far, by its world lines (a
# case that counts them elsewhere, in a recording, defines its own).
frames() { local n; n=$(grep -c '^[0-9]' "$WORK/world.lines" 2>/dev/null) || true; echo "${n:-0}"; }

# game_time: the game's time so far, in seconds, by its world lines (the sum of
# its frames' times).
game_time() { awk '$1 ~ /^[0-9]+$/ {t += $2} END {printf "%.6f\n", t}' "$WORK/world.lines" 2>/dev/null || echo 0; }

# wait_for_game_time SECONDS: waits (up to 60 s) until SECONDS more of the
# game's time have passed, on whichever clock it runs.
wait_for_game_time() {
  local until
  until=$(awk -v a="$(game_time)" -v s="$1" 'BEGIN {print a + s}')
  for _ in $(seq 1 600); do
    awk -v t="$(game_time)" -v u="$until" 'BEGIN {exit !(t >= u)}' && return 0
    sleep 0.1
  done
  return 1
}

# wait_for_frames COUNT: waits up to 30 s for more than COUNT frames.
wait_for_frames() { wait_until more_frames_than "$1"; }
more_frames_than() { [ "$(frames)" -gt "$1" ]; }

# viewable_windows TITLE: the ids of the mapped windows with that exact title.
# (xwininfo rather than xdotool search, which gives up on the tree of a window
# manager that has reparented a message box.)
viewable_windows() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (" | awk '{print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
  return 0
}

# wait_for_window TITLE: prints the id of a mapped window with that exact title.
wait_for_window() {
  local id
  for _ in $(seq 1 300); do
    id=$(viewable_windows "$1" | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# no_window TITLE: no mapped window has that exact title.
no_window() { [ -z "$(viewable_windows "$1")" ]; }

# wait_for_exit: waits up to 30 s for the game to end; prints its exit status.
wait_for_exit() { wait_until test -f "$WORK/game.status" && cat "$WORK/game.status"; }

# shot NAME: a screenshot of the game window's client area; prints its path.
shot() {
  last_shot="$WORK/$1.png"
  import -window "$game_window" "$last_shot" 2>/dev/null || fail "cannot take screenshot $1"
  echo "$last_shot"
}

probe() { "$PNG_PROBE" "$@"; }

# shot_until NAME TRIES TEST [ARG ...]: screenshots (NAME-1, NAME-2, ...) until
# TEST FILE ARG ... holds for one, at most TRIES of them; prints the last one's
# path, and fails (status 1) if none held.
shot_until() {
  local name=$1 tries=$2 i s
  shift 2
  for i in $(seq 1 "$tries"); do
    s=$(shot "$name-$i")
    "$@" "$s" && { echo "$s"; return 0; }
  done
  echo "$s"
  return 1
}

# The view after walking right past the middle of the first stretch: the upper
# step has moved left on the screen (the pixel that lay in the corridor just
# left of it turns to terrain), or the player has died (the view jumps away,
# and the screen is mostly backdrop).
moved_or_dead() { is_colour "$1" 560 175 178 255 127 || [ "$(probe "$1" count 0 0 1536 864 0 178 127)" -ge 400000 ]; }

# wait_for_cursor visible|hidden: waits up to 30 s for the cursor over the
# game to be shown or hidden (the pointer is moved onto the window first).
wait_for_cursor() {
  xdotool mousemove 700 400
  wait_until cursor_is "$1"
}
cursor_is() { [ "$("$CURSOR_PROBE")" = "$1" ]; }

# is_colour FILE X Y R G B: the pixel is that colour, give or take 2 levels a channel.
is_colour() { [ "$("$PNG_PROBE" "$1" count "$2" "$3" $(($2 + 1)) $(($3 + 1)) "$4" "$5" "$6" 2)" = 1 ]; }

# keycode KEYSYM: the X server's keycode for KEYSYM. Given a modifier's name,
# xdotool presses the first key of that modifier too (Control_R brings
# Control_L down with it), so a case that tells such keys apart holds keycodes.
keycode() {
  local code
  code=$(xmodmap -pke | awk -v k="$1" '$4 == k {print $2; exit}')
  [ -n "$code" ] || fail "no key of the X server types $1"
  echo "$code"
}
# A key held through XTEST by the focused window.
press() { xdotool key --delay 30 "$@"; }
hold() { xdotool keydown "$@"; }
release() { xdotool keyup "$@"; }

# F1 on a display without the window's mode: waits for the fullscreen question
# and answers it with KEY (Return: Yes, Escape: No).
f1_and_answer() {
  press F1
  local box
  box=$(wait_for_window "Tavi GL") || fail "no fullscreen question after F1"
  focus "$box"
  press "$1"
}

# After Yes: the game's new window, with the keyboard focus.
refocus_game() {
  focus_game "no game window with the focus after Yes"
}

# The X server's screen size, as WIDTHxHEIGHT.
screen_size() { xdpyinfo | awk '/dimensions:/ {print $2}'; }

# wait_for_screen SIZE: waits up to 30 s for the screen to be that size.
wait_for_screen() { wait_until screen_is "$1"; }
screen_is() { [ "$(screen_size)" = "$1" ]; }

# Gives Xvfb's one output a mode of the game window's size, so that F1 can
# really switch the display (Xvfb keeps it only because it runs with -noreset).
add_window_size_mode() {
  xrandr --newmode 1536x864 0 1536 1536 1536 1536 864 864 864 864 >/dev/null 2>&1 || true
  xrandr --addmode screen 1536x864 || fail "cannot add a 1536x864 mode to the X server"
}

# check_fullscreen_window: after F1, the game's window covers the 1536x864
# screen at 0,0, has the keyboard focus, and shows the game.
check_fullscreen_window() {
  wait_for_screen 1536x864 || fail "F1 did not switch the display to 1536x864 (it is $(screen_size))"
  local geometry s
  # The window that has the focus may still be the one the switch replaces.
  for _ in $(seq 1 100); do
    focus_game "no game window with the focus in fullscreen"
    geometry=$(xwininfo -id "$game_window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
    [ "$geometry" = "1536x864+0+0" ] && break
    sleep 0.1
  done
  [ "$geometry" = "1536x864+0+0" ] || fail "the fullscreen window is $geometry"
  # The backdrop shows whether the player is alive (above and below the
  # corridor) or not (everywhere); an undrawn window has none of it.
  game_shown() { [ "$(probe "$1" count 0 0 1536 864 0 178 127 2)" -gt 100000 ]; }
  s=$(shot_until fullscreen 100 game_shown) || fail "no game on the fullscreen window"
}

# main_board_takes RECORDING STALL: the run archive's main board takes a real
# session as the game recorded it (its frame-time rule; kwruns is there where
# the archive is built). A machine too busy to keep up (a loaded host under the
# sanitizers) leaves frames longer than 1/20 s, which the rule refuses: that
# refusal is the machine's and is said, as long as the frame-time rule is its
# only reason and no frame lasts STALL seconds, as a pause counted into a frame
# would.
main_board_takes() {
  [ -n "${KWRUNS:-}" ] || return 0
  _status=0
  "$KWRUNS" --report "$1" >"$WORK/report.json" || _status=$?
  [ "$_status" = 0 ] && return 0
  [ "$_status" = 1 ] || fail "kwruns cannot read this real session (status $_status)"
  python3 - "$WORK/report.json" "$2" <<'PY' || fail "the main board's rule refuses this real session: $(cat "$WORK/report.json")"
import json, sys
answer, stall = json.load(open(sys.argv[1])), float(sys.argv[2])
report = answer["report"]
# The frame-time rule's two refusals: too many frames outside the band, or one frame too long.
frame_times = "last outside" in answer["refusal"] or "no frame longer than" in answer["refusal"]
machine = frame_times and not report["flags"] and report["longest_frame"] < stall
if machine:
    print("note: this machine kept %d frames past 1/20 s (the longest %.3f s), which the main board refuses;"
          " no frame lasts %g s" % (report["outside_band"], report["longest_frame"], stall))
sys.exit(0 if machine else 1)
PY
}

# wait_minimised WINDOW: the window manager marks WINDOW hidden, within 10 s
# (xdotool's --sync waits for the unmapping; the mark comes after it).
wait_minimised() {
  for _ in $(seq 1 100); do
    xprop -id "$1" _NET_WM_STATE | grep -q HIDDEN && return 0
    sleep 0.1
  done
  return 1
}
