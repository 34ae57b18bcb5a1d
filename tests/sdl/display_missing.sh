#!/bin/sh
# display_missing.sh KWSHOOTER: with DISPLAY naming an X display that no server
# holds, the game ends at once, and its message on standard error names that
# display. The display is one with neither a socket nor a lock file.
set -u
game=$1
n=93
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
out=$(env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:$n "$game" 2>&1 >/dev/null)
status=$?
printf '%s\n' "$out"
[ "$status" -ne 0 ] || { echo "display_missing: kwshooter ended with 0 on the missing display :$n"; exit 1; }
case $out in
*"':$n'"*) exit 0 ;;
esac
echo "display_missing: the message does not name the display :$n"
exit 1
