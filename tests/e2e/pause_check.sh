# Shared by the pause cases on every desktop: a world line a frame, as
#   FRAME DT ALIVE PLAYER_X PLAYER_Y PLAYER_VY CRITTERS [SECONDS]
# (kwsim's JSON lines turned into it by world_facts, or written so by the
# Windows game, with its clock's SECONDS and an "open SECONDS" line at each
# opening of the window), and the check that a pause left the world as it was.

# still_frames: the count of frames that the case's frames function gives,
# once it has stood still for a second (the game has taken in the pause).
still_frames() {
  local a b
  for _ in $(seq 1 30); do
    a=$(frames)
    sleep 1
    b=$(frames)
    [ "$a" = "$b" ] && { echo "$b"; return 0; }
  done
  return 1
}

# world_facts: kwsim's JSON lines on standard input, the facts lines out.
world_facts() {
  local json
  json=$(cat)
  paste -d ' ' \
    <(printf '%s\n' "$json" | sed -E 's/^\{"frame":([0-9]+),"dt":([^,]+),.*"player":\{"x":([^,]+),"y":([^,]+),[^}]*"vy":([^,]+),[^}]*"alive":(true|false).*$/\1 \2 \6 \3 \4 \5/') \
    <(printf '%s\n' "$json" | awk -F'"fireTimer"' '{print NF - 1}')
}

# check_pause FACTS FRAME SECONDS [PART NEAR]: FRAME is the last frame before
# a pause of SECONDS. The frame after it is one short step: neither it nor any
# frame within NEAR frames of it (5) spans more than a PARTth of the pause (a
# quarter: a loaded machine's frames near the start reach 0.75 s, the pause is
# 8 s, so a quarter of it leaking in still shows); the same critters are there, the player is alive in both and stands where it
# stood (it moves by no more than its own speed in that step). Prints both lines.
check_pause() {
  local facts=$1 frame=$2 seconds=$3 part=${4:-4} near=${5:-5} before after
  before=$(awk -v f="$frame" '$1 == f' "$facts")
  after=$(awk -v f="$((frame + 1))" '$1 == f' "$facts")
  [ -n "$before" ] || fail "no world line for frame $frame, the last before the pause"
  [ -n "$after" ] || fail "no world line for frame $((frame + 1)), the first after the pause"
  echo "before the pause: frame dt alive x y vy critters = $before"
  echo "after the pause:  frame dt alive x y vy critters = $after"
  local longest
  longest=$(awk -v f="$frame" -v n="$near" '$1 ~ /^[0-9]+$/ && $1 >= f + 1 - n && $1 <= f + 1 + n && $2 > m {m = $2} END {print m + 0}' "$facts")
  echo "the longest frame near the pause: $longest s (the pause: $seconds s)"
  awk -v m="$longest" -v s="$seconds" -v p="$part" 'BEGIN {exit !(m < s / p)}' ||
    fail "a frame of $longest s near a pause of $seconds s: the pause reached the world"
  set -- $before
  local b_alive=$3 b_x=$4 b_y=$5 b_vy=$6 b_critters=$7
  set -- $after
  local dt=$2 a_alive=$3 a_x=$4 a_y=$5 a_critters=$7
  [ "$b_alive" = true ] || fail "the player was dead before the pause (the case starts it as the window maps)"
  [ "$a_alive" = true ] || fail "the player died in the frame after the pause"
  [ "$a_critters" = "$b_critters" ] || fail "$b_critters critters before the pause, $a_critters after"
  [ "$a_x" = "$b_x" ] || fail "the player stood at x $b_x before the pause and at $a_x after"
  awk -v y0="$b_y" -v y1="$a_y" -v vy="$b_vy" -v dt="$dt" \
    'BEGIN {d = y1 - y0; if (d < 0) d = -d; v = vy < 0 ? -vy : vy; exit !(d <= (v + 9.8 * dt) * dt + 0.001)}' ||
    fail "the player moved from y $b_y to $a_y in one frame of $dt s"
}

# check_switch FACTS: the display switch in lines with SECONDS: the second
# opening of the window, between two frames. However long it took on the
# game's own clock, the frame after it holds no more than a third of that
# time (its dt is read before it draws anything in the new window, so it holds
# only what came after the switch), and the world is as check_pause has it.
check_switch() {
  local facts=$1 frame gap
  frame=$(awk '$1 == "open" {opens++; if (opens == 2) {print last; exit}} $1 ~ /^[0-9]+$/ {last = $1}' "$facts")
  [ -n "$frame" ] || fail "no second opening of the window between frames in the world lines"
  gap=$(awk -v f="$frame" '$1 == f {t = $8} $1 == f + 1 {print $8 - t; exit}' "$facts")
  echo "the switch took $gap s on the game's own clock, between frames $frame and $((frame + 1))"
  check_pause "$facts" "$frame" "$gap" 3 0
}
