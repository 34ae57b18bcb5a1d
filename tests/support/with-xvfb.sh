#!/bin/sh
# with-xvfb.sh [--no-glx] COMMAND [ARG ...]: runs COMMAND with DISPLAY set to a
# private Xvfb server of 1920x1080 at 24 bits (where the game's window is
# 1536x864), started on a free display number and stopped afterwards; with
# --no-glx the server has no GLX extension. Exit status: the command's.
set -eu
glx=+extension
if [ "${1:-}" = --no-glx ]; then
  glx=-extension
  shift
fi
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset $glx GLX \
  3>"$fifo_dir/displayfd" >"$fifo_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r display <"$fifo_dir/displayfd"
DISPLAY=":$display"
# What the programs on it cache (Mesa's shaders, the window manager's session)
# goes with the server, not into the home folder.
XDG_CACHE_HOME="$fifo_dir/cache"
export DISPLAY XDG_CACHE_HOME
status=0
"$@" || status=$?
exit "$status"
