#!/bin/sh
# The stroke font on an X display without GLX, while the OpenGL context comes
# from elsewhere (SDL's offscreen driver): freeglut would end the process at
# the first "Game Over". The texts are skipped instead, with one line on
# standard error, and the rest of the frame is still drawn and written.
# font_without_glx.sh KWSIM REPLAY WORKDIR, run under with-xvfb.sh --no-glx.
set -eu
kwsim=$1 replay=$2 work=$3
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
status=0
SDL_VIDEODRIVER=offscreen "$kwsim" --final --png "$work/frame.png" "$replay" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$work/err"; exit 1; }
grep -q '"gameOver":true' "$work/out" || { echo "FAIL: the replay's last frame is not a game over"; exit 1; }
[ "$(grep -c 'no X display with GLX for the stroke font' "$work/err")" = 1 ] ||
  { echo "FAIL: not one line about the stroke font on standard error:"; cat "$work/err"; exit 1; }
[ -s "$work/frame.png" ] || { echo "FAIL: no frame written"; exit 1; }
