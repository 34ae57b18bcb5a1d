#!/bin/sh
# zip.sh ZIP SHIPPED WORK CHECK_NOTICES MAP: the portable zip (made by ./dev.sh
# windows) holds, in one folder, the shipped kwshooter.exe (SHIPPED, byte for
# byte), README.txt and NOTICES.txt with Windows line endings, the notices
# naming each part that kwshooter.exe links (CHECK_NOTICES, with the link's MAP).
# Every entry carries the commit's time (or SOURCE_DATE_EPOCH's) and, as a zip
# made on Windows, no owner and no Unix mode. Unpacked into WORK, which is
# removed at the end.
set -eu
zip=$1 shipped=$2 work=$3 check_notices=$4 map=$5
[ -f "$zip" ] || { echo "FAIL: no zip at $zip (made by ./dev.sh windows)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
folder="$work/$(basename "$zip" .zip)"
status=0
cmp -s "$folder/kwshooter.exe" "$shipped" || { echo "FAIL: the zip's kwshooter.exe is not $shipped"; status=1; }
cr=$(printf '\r')
for text in README.txt NOTICES.txt; do
  if [ ! -s "$folder/$text" ] || grep -qv "$cr\$" "$folder/$text"; then
    echo "FAIL: the zip's $text is missing or has lines without Windows line endings"
    status=1
  fi
done
bash "$check_notices" windows "$folder/NOTICES.txt" "$map" || status=1

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$check_notices")" log -1 --format=%ct)}
python3 - "$zip" "$epoch" <<'CHECK' || status=1
import sys, time, zipfile
zip_path, epoch = sys.argv[1], int(sys.argv[2])
# A zip keeps the time to the even second.
expected = time.gmtime(epoch - epoch % 2)[:6]
bad = []
for e in zipfile.ZipFile(zip_path).infolist():
    if e.date_time != expected:
        bad.append("%s: time %s, not the commit's %s (made before the last commit? ./dev.sh windows)"
                   % (e.filename, e.date_time, expected))
    if e.create_system != 0 or e.external_attr >> 16 or e.extra:
        bad.append("%s: owner or mode stored (system %d, attributes %#x, extra %r)"
                   % (e.filename, e.create_system, e.external_attr, e.extra))
for b in bad:
    print("FAIL: " + b)
sys.exit(1 if bad else 0)
CHECK
[ "$status" = 0 ] && echo "$(basename "$zip"): $(cd "$folder" && ls | tr '\n' ' ')as shipped"
exit "$status"
