#!/bin/sh
# with-xorg-dummy.sh COMMAND [ARG ...]: runs COMMAND with DISPLAY set to a private
# Xorg server on the dummy video driver, whose display modes include the game
# window's size, started on a free display number and stopped afterwards.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$xorg_pid" 2>/dev/null || true; wait "$xorg_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/displayfd"
Xorg -displayfd 3 -config "$here/xorg-dummy.conf" -noreset -nolisten tcp -novtswitch -sharevts \
  -logfile "$work/xorg.log" 3>"$work/displayfd" >"$work/xorg.out" 2>&1 &
xorg_pid=$!
if ! read -r display <"$work/displayfd"; then
  echo "with-xorg-dummy.sh: Xorg did not start:" >&2
  tail -n 20 "$work/xorg.log" >&2 || true
  exit 1
fi
DISPLAY=":$display"
# What the programs on it cache (Mesa's shaders, the window manager's session)
# goes with the server, not into the home folder.
XDG_CACHE_HOME="$work/cache"
export DISPLAY XDG_CACHE_HOME
status=0
"$@" || status=$?
exit "$status"
