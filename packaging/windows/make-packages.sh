#!/usr/bin/env bash
# make-packages.sh BUILD OUT: the portable zip and the installer of the Windows
# build BUILD (its shipped kwshooter.exe, README.txt and NOTICES.txt), made in
# the folder OUT: OUT/kwshooter-VERSION-windows-x64.zip and
# OUT/kwshooter-VERSION-setup.exe. Every file they hold carries one time: that of
# SOURCE_DATE_EPOCH, else the commit's, so that one commit gives the same bytes
# in any folder, at any time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-packages.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || true)}
case "$epoch" in
  '' | *[!0-9]*) echo "make-packages.sh: no SOURCE_DATE_EPOCH and no commit to take the time from" >&2; exit 1 ;;
esac

# The files as they ship, each with that time.
stage="$out/stage"
rm -rf "$stage"
mkdir -p "$stage"
for f in shipped/kwshooter.exe README.txt NOTICES.txt; do
  [ -f "$build/$f" ] || { echo "make-packages.sh: no $build/$f (built by cmake --build $build)" >&2; exit 1; }
  cp "$build/$f" "$stage/"
done
touch -d "@$epoch" "$stage"/*

name=kwshooter-$version
python3 "$here/make-zip.py" "$out/$name-windows-x64.zip" "$name-windows-x64" "$epoch" \
  "$stage/kwshooter.exe" "$stage/README.txt" "$stage/NOTICES.txt"
makensis -V2 -DVERSION="$version" -DEXE="$stage/kwshooter.exe" -DREADME="$stage/README.txt" \
  -DNOTICES="$stage/NOTICES.txt" -DICON="$here/../icons/kwshooter.ico" \
  -DOUTFILE="$out/$name-setup.exe" "$here/kwshooter.nsi" >&2
rm -rf "$stage"
echo "$out/$name-windows-x64.zip"
echo "$out/$name-setup.exe"
