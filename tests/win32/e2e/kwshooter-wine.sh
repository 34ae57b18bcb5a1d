#!/bin/sh
# The game for the end-to-end cases: kwshooter.exe (KWSHOOTER_EXE) under wine.
# Each case has an X server of its own, and wine's desktop belongs to the X
# display it started on: so the prefix's wine server starts anew, here.
wineserver -k 2>/dev/null
wineserver -p </dev/null >/dev/null 2>&1
# The world lines' file, by the drive that wine maps to the root of this system.
case ${KWSHOOTER_WORLD_LINES:-} in
  /*) export KWSHOOTER_WORLD_LINES="Z:$KWSHOOTER_WORLD_LINES" ;;
esac
exec wine "$KWSHOOTER_EXE" "$@"
