#!/bin/sh
# kwsim loads the world alone: a run without --png opens no SDL, OpenGL, X11 or
# PNG library, and a --png run hands over to the program that draws (which
# loads SDL, and says that it needs a display: there is none here).
# kwsim_loads_world_alone.sh KWSIM REPLAY WORKDIR
set -eu
kwsim=$1 replay=$2 work=$3
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER  # an exported driver would outrank the x11 the drawing asks for
drawing='libSDL2|libGL|libOpenGL|libGLX|libGLU|libglut|libX11|libpng|libpulse'
# loaded FILE: the libraries that the dynamic loader opened, as LD_DEBUG=files wrote them.
loaded() { sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) .*/\1/p' "$1" | sort -u; }

LD_DEBUG=files LD_DEBUG_OUTPUT="$work/plain" "$kwsim" --final "$replay" >"$work/out"
[ -s "$work/out" ] || { echo "FAIL: kwsim --final printed nothing"; exit 1; }
cat "$work"/plain.* >"$work/plain.all"
[ -n "$(loaded "$work/plain.all")" ] || { echo "FAIL: LD_DEBUG=files recorded no library at all"; exit 1; }
if loaded "$work/plain.all" | grep -E "$drawing"; then
  echo "FAIL: kwsim without --png loads the libraries above"; exit 1
fi

status=0
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/png" "$kwsim" --final --png "$work/shot.png" "$replay" >"$work/out" \
  2>"$work/err" || status=$?
cat "$work"/png.* >"$work/png.all"
[ "$status" = 1 ] || { echo "FAIL: kwsim --png with no display: status $status"; cat "$work/err"; exit 1; }
grep -q '^kwsim: --png: needs an X display' "$work/err" || { echo "FAIL: kwsim --png said:"; cat "$work/err"; exit 1; }
loaded "$work/png.all" | grep -q libSDL2 || { echo "FAIL: kwsim --png did not reach the program that draws"; exit 1; }
echo "kwsim: $(loaded "$work/plain.all" | wc -l) libraries without --png, $(loaded "$work/png.all" | wc -l) with"
