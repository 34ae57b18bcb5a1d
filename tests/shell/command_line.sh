#!/bin/sh
# kwshooter's command line as a Linux program's: --help and --version answered
# on standard output with status 0, anything else refused on standard error
# with the usage line and status 2; none of them needs a display. The version
# is the project's, and the manual page's header names it.
# command_line.sh KWSHOOTER VERSION MANUAL WORKDIR
set -eu
game=$1 version=$2 manual=$3 work=$4
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
usage='usage: kwshooter [--ghost FILE | --help | --version]'
fail() { echo "FAIL: kwshooter $*"; echo "-- stdout:"; cat "$work/out"; echo "-- stderr:"; cat "$work/err"; exit 1; }

# words ; status ; standard output's first line ; standard error
while IFS=';' read -r words status out err; do
  got=0
  # shellcheck disable=SC2086 # the words split as a shell splits a command line
  "$game" $words >"$work/out" 2>"$work/err" </dev/null || got=$?
  [ "$got" = "$status" ] || fail "$words: status $got, not $status"
  [ "$(head -n 1 "$work/out")" = "$out" ] || fail "$words: standard output's first line is not \"$out\""
  [ "$(cat "$work/err")" = "$(printf "$err")" ] || fail "$words: standard error is not \"$err\""
done <<TABLE
--help;0;$usage;
-h;0;$usage;
--version;0;kwshooter $version;
--fullscreen;2;;kwshooter: unknown argument '--fullscreen'\n$usage
--version now;2;;kwshooter: unknown argument 'now'\n$usage
--ghost;2;;kwshooter: --ghost needs a file name\n$usage
TABLE
[ "$("$game" --version)" = "kwshooter $version" ] || fail "--version: more than its one line"
grep -q "^\.TH KWSHOOTER 6 \"[^\"]*\" \"kwshooter $version\"" "$manual" ||
  { echo "FAIL: $manual's .TH does not name kwshooter $version"; exit 1; }
echo "kwshooter --help, --version ($version) and refusals as a Linux program's"
