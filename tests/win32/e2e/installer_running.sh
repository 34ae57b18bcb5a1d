#!/usr/bin/env bash
# The installer and the uninstaller while the installed game runs (under wine):
# neither touches a running kwshooter.exe. Silently (/S) each ends with exit
# code 2 and changes nothing: the game, its files, the Start-menu entry and the
# entry among the installed apps all stay. Interactively the uninstaller says
# so in a message box, and Cancel there leaves everything too. Once the game
# has ended, the silent uninstall removes it all, as ever.
. "$(dirname "$0")/../../e2e/lib.sh"
[ -f "$INSTALLER" ] || fail "no installer at $INSTALLER (made by ./dev.sh windows)"
drive_c="$WINEPREFIX/drive_c"
dir="$drive_c/Program Files/KW Shooter"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KW Shooter"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KW Shooter'
files="kwshooter.exe README.txt NOTICES.txt Uninstall.exe"
wineserver -k 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1

wine "$INSTALLER" /S || fail "the silent install failed"
cmp -s "$dir/NOTICES.txt" "$NOTICES" || fail "the installed NOTICES.txt is not the build's $NOTICES"
# What each step below must leave as it was: the files' bytes and times.
snapshot() { (cd "$dir" && for f in $files; do [ -f "$f" ] && sha256sum "$f" && stat -c "%n %Y" "$f"; done); }
before=$(snapshot)
all_there() {
  [ "$(snapshot)" = "$before" ] || fail "$1 changed the installed files: $(snapshot)"
  [ -f "$menu/KW Shooter.lnk" ] || fail "$1 removed the Start-menu entry"
  wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "$1 removed the installed-apps entry"
}

start_wm
KWSHOOTER_EXE="$dir/kwshooter.exe" start_game

# The uninstaller first copies itself to a temporary folder and finishes from
# there, as Un.exe, while the Uninstall.exe that was run ends at once with 0 (so
# does every NSIS uninstaller): its own word comes from a run in place, with
# "_?=" (as NSIS's callers wait for an uninstaller). The copy that it started is
# waited for by its process id, as the game's window stays.
wine_exit() { set +e; wine "$@" >>"$WORK/setup.out" 2>&1; echo $?; set -e; }
wait_for_copies() {
  local pids pid
  pids=$(ps -eo pid=,args= | awk '/\\Temp\\~nsu[^ ]*\\Un[^ ]*\.exe/ {print $1}')
  for pid in $pids; do
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the uninstaller's copy (process $pid) did not end"
  done
  return 0
}
# NSIS reads "_?=" bare at the end of its command line: so the folder goes in
# as words of its own, which wine passes on without quotes.
in_place='_?=C:\Program Files\KW Shooter'

# Each way of running them while the game runs, and its exit code (- : any,
# as the first stage of an uninstaller gives 0 whatever its copy does).
#   what                         exit  command
while IFS='|' read -r what code command; do
  what=$(echo $what) code=$(echo $code)
  eval "set -- $command"
  status=$(wine_exit "$@")
  wait_for_copies
  [ "$code" = - ] || [ "$status" = "$code" ] || fail "$what while the game runs: exit code $status, not $code"
  all_there "$what while the game runs"
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during $what"
  echo "$what while the game runs: exit code $status, nothing changed"
done <<TABLE
the silent uninstall         | -    | "\$dir/Uninstall.exe" /S
the silent uninstall in place | 2   | "\$dir/Uninstall.exe" /S \$in_place
the silent update            | 2    | "\$INSTALLER" /S
TABLE

# Interactively: a message box says that the game runs; Cancel leaves it all.
wine "$dir/Uninstall.exe" $in_place >>"$WORK/setup.out" 2>&1 &
uninstaller=$!
track "$uninstaller"
box=$(wait_for_window "KW Shooter Uninstall") || fail "no message box from the uninstaller"
focus "$box"
press Escape
for _ in $(seq 1 100); do kill -0 "$uninstaller" 2>/dev/null || break; sleep 0.1; done
kill -0 "$uninstaller" 2>/dev/null && fail "Cancel in the message box did not end the uninstaller"
set +e; wait "$uninstaller"; status=$?; set -e
[ "$status" = 2 ] || fail "the uninstaller, cancelled, ended with exit code $status, not 2"
all_there "the cancelled uninstall"
echo "the uninstall, asked in a message box while the game runs and cancelled: exit code 2, nothing changed"

# The game ended, the silent uninstall removes everything.
focus "$game_window"
press Escape
status=$(wait_for_exit) || fail "Escape did not end the installed game"
status=$(wine_exit "$dir/Uninstall.exe" /S)
[ "$status" = 0 ] || fail "the silent uninstall after the game: exit code $status"
wait_for_copies
[ -e "$dir" ] && fail "the uninstall after the game left $(ls "$dir")"
[ -e "$menu" ] && fail "the uninstall after the game left the Start-menu entry"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall after the game left the installed-apps entry"
echo "the silent uninstall once the game has ended: everything removed"
exit 0
