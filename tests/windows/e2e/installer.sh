#!/usr/bin/env bash
# The installer under wine: a silent install into the prefix puts the game,
# its README (with Windows line endings), the uninstaller and a Start-menu
# entry in place; the installed game runs; a silent uninstall removes all of it.
. "$(dirname "$0")/../../e2e/lib.sh"
[ -f "$INSTALLER" ] || fail "no installer at $INSTALLER (made by ./dev.sh windows)"
drive_c="$WINEPREFIX/drive_c"
dir="$drive_c/Program Files/KW Shooter"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KW Shooter"
wineserver -k 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1
wine "$INSTALLER" /S || fail "the silent install failed"
for f in kwshooter.exe README.txt Uninstall.exe; do
  [ -f "$dir/$f" ] || fail "the install has no $f"
done
[ -f "$menu/KW Shooter.lnk" ] || fail "no Start-menu entry: $(find "$drive_c" -name '*.lnk' | head -3)"
grep -qv $'\r$' "$dir/README.txt" && fail "README.txt has lines without Windows line endings"

start_wm
KWSHOOTER_EXE="$dir/kwshooter.exe" start_game
sleep 0.5
s=$(shot installed)
[ "$(probe "$s" count 700 10 836 30 0 178 127 2)" = 2720 ] || fail "the installed game draws no backdrop"
press Escape
status=$(wait_for_exit 15) || fail "Escape did not end the installed game"
[ "$status" = 0 ] || fail "exit code $status from the installed game"

wine "$dir/Uninstall.exe" /S || fail "the silent uninstall failed"
# The uninstaller copies itself to a temporary place and finishes from there.
for _ in $(seq 1 50); do [ -e "$dir" ] || break; sleep 0.2; done
[ -e "$dir" ] && fail "the uninstall left $(ls "$dir")"
[ -e "$menu" ] && fail "the uninstall left the Start-menu entry"
exit 0
