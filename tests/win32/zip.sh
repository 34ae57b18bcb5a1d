#!/bin/sh
# zip.sh ZIP SHIPPED WORK: the portable zip (made by ./dev.sh windows) holds, in
# one folder, the shipped kwshooter.exe (SHIPPED, byte for byte) and README.txt
# with Windows line endings. Unpacked into WORK, which is removed at the end.
set -eu
zip=$1 shipped=$2 work=$3
[ -f "$zip" ] || { echo "FAIL: no zip at $zip (made by ./dev.sh windows)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
folder="$work/$(basename "$zip" .zip)"
status=0
cmp -s "$folder/kwshooter.exe" "$shipped" || { echo "FAIL: the zip's kwshooter.exe is not $shipped"; status=1; }
cr=$(printf '\r')
if [ ! -s "$folder/README.txt" ] || grep -qv "$cr\$" "$folder/README.txt"; then
  echo "FAIL: the zip's README.txt is missing or has lines without Windows line endings"
  status=1
fi
[ "$status" = 0 ] && echo "$(basename "$zip"): $(cd "$folder" && ls | tr '\n' ' ')as shipped"
exit "$status"
