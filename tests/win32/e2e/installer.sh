#!/usr/bin/env bash
# The installer under wine: it carries the game's icon and version; a silent
# install into the prefix puts the game, its README (with Windows line
# endings), the uninstaller (with the game's icon), a Start-menu entry and the
# entry among the installed apps in place; the installed game runs; a silent
# uninstall removes all of it. Then as a player installs: Return through the
# pages installs, and Finish, with "Run KW Shooter" ticked, starts the game.
. "$(dirname "$0")/../../e2e/lib.sh"
[ -f "$INSTALLER" ] || fail "no installer at $INSTALLER (made by ./dev.sh windows)"
drive_c="$WINEPREFIX/drive_c"
dir="$drive_c/Program Files/KW Shooter"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KW Shooter"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KW Shooter'
# The installer's state, waited for (wait_until) rather than given a time: on a
# loaded machine each wine command alone can take seconds.
has_entry() { wine reg query "$uninstall_key" /v "$1" >/dev/null 2>&1; }
has_no_entry() { ! wine reg query "$uninstall_key" >/dev/null 2>&1; }
is_gone() { [ ! -e "$1" ]; }
draws_backdrop() { [ "$(probe "$1" count 700 10 836 30 0 178 127 2)" = 2720 ]; }
window_gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }
wineserver -k 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1

wine "$PE_PROBE" icon "$INSTALLER" "$ICON" || fail "the installer does not carry the game's icon"
version=$(wine "$PE_PROBE" version "$INSTALLER") || fail "the installer has no version resource"
version=${version//$'\r'/}
for line in "ProductName=KW Shooter" "FileDescription=KW Shooter Setup" "ProductVersion=$VERSION"; do
  grep -qxF "$line" <<<"$version" || fail "no \"$line\" in the installer's version resource: $version"
done

wine "$INSTALLER" /S || fail "the silent install failed"
# Its last step writes the installed-apps entry's size.
wait_until has_entry EstimatedSize || fail "no entry among the installed apps after the silent install"
for f in kwshooter.exe README.txt Uninstall.exe; do
  [ -f "$dir/$f" ] || fail "the install has no $f"
done
[ -f "$menu/KW Shooter.lnk" ] || fail "no Start-menu entry: $(find "$drive_c" -name '*.lnk' | head -3)"
grep -qv $'\r$' "$dir/README.txt" && fail "README.txt has lines without Windows line endings"
wine "$PE_PROBE" icon "$dir/Uninstall.exe" "$ICON" || fail "the uninstaller does not carry the game's icon"
entry=$(wine reg query "$uninstall_key") || fail "no entry among the installed apps"
entry=$(tr -s ' \t\r' ' ' <<<"$entry")
for value in "DisplayName REG_SZ KW Shooter" "DisplayVersion REG_SZ $VERSION" \
             'DisplayIcon REG_SZ C:\Program Files\KW Shooter\kwshooter.exe'; do
  grep -qF "$value" <<<"$entry" || fail "the installed-apps entry has no \"$value\": $entry"
done

start_wm
KWSHOOTER_EXE="$dir/kwshooter.exe" start_game
shot_until installed 50 draws_backdrop >/dev/null || fail "the installed game draws no backdrop"
press Escape
status=$(wait_for_exit) || fail "Escape did not end the installed game"
[ "$status" = 0 ] || fail "exit code $status from the installed game"

wine "$dir/Uninstall.exe" /S || fail "the silent uninstall failed"
# The uninstaller copies itself to a temporary place and finishes from there.
wait_until is_gone "$dir" || fail "the uninstall left $(ls "$dir")"
wait_until is_gone "$menu" || fail "the uninstall left the Start-menu entry"
wait_until has_no_entry || fail "the uninstall left the installed-apps entry"

# As a player installs: the directory page's default button is Install; the
# finish page follows once the installed-apps entry, the last step, is written;
# its default button is Finish. (A Return that comes before the finish page
# finds no default button to press, so it is sent again.) NSIS's Modern UI
# titles the window with a space at the end.
wine "$INSTALLER" >"$WORK/setup.out" 2>&1 &
setup_pid=$!
setup=$(wait_for_window "KW Shooter Setup ") || fail "no installer window"
focus "$setup"
press Return
wait_until has_entry EstimatedSize || fail "Install on the directory page did not install"
game_window=
for _ in 1 2 3; do
  focus "$setup"
  press Return
  game_window=$(wait_for_window "Computer Graphics") && break
  kill -0 "$setup_pid" 2>/dev/null || break  # Finish was pressed, and no game came
done
[ -n "$game_window" ] || fail "Finish with \"Run KW Shooter\" did not start the game"
wait "$setup_pid" || fail "the installer ended with status $?"
focus "$game_window"
shot_until from-finish-page 50 draws_backdrop >/dev/null || fail "the game started by the installer draws no backdrop"
press Escape
wait_until window_gone "$game_window" || fail "Escape did not end the game started by the installer"
wine "$dir/Uninstall.exe" /S || fail "the second silent uninstall failed"
wait_until is_gone "$dir" || fail "the second uninstall left $(ls "$dir")"
exit 0
