#!/bin/sh
# kwruns --report - answers from a pipe what it answers on the file: the frames
# up to the completing one, not those after it (the winning recording has 34),
# and the whole of one that does not complete; a recording over the archive's
# size limit is refused from either, as the server refuses it.
# report_stdin.sh KWRUNS SOURCE WORKDIR
set -eu
kwruns=$1 source=$2 work=$3
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: kwruns $*"; for f in file pipe; do echo "-- $f:"; cat "$work/$f.out" "$work/$f.err"; done; exit 1; }

# recording ; limit ; status ; frames after the judged ones ; standard error
while IFS=';' read -r recording limit status after err; do
  path=$source/tests/replays/$recording
  got=0
  # shellcheck disable=SC2086 # no limit: no word
  "$kwruns" $limit --report "$path" >"$work/file.out" 2>"$work/file.err" </dev/null || got=$?
  [ "$got" = "$status" ] || fail "$limit --report $recording: status $got, not $status"
  got=0
  # shellcheck disable=SC2086
  cat "$path" | "$kwruns" $limit --report - >"$work/pipe.out" 2>"$work/pipe.err" || got=$?
  [ "$got" = "$status" ] || fail "$limit --report - <$recording: status $got, not $status"
  cmp -s "$work/file.out" "$work/pipe.out" || fail "--report - <$recording: not the file's answer"
  cmp -s "$work/file.err" "$work/pipe.err" || fail "--report - <$recording: not the file's words"
  [ "$(cat "$work/pipe.err")" = "$err" ] || fail "--report - <$recording: standard error is not \"$err\""
  [ -n "$after" ] || continue
  # The case is worth its name only while the recording goes on after what is judged.
  all=$(awk '$1 == "frame" { n += 1 } $1 == "repeat" { n += $2 } END { print n }' "$path")
  judged=$(sed -n 's/^{"frames": \([0-9]*\),.*/\1/p' "$work/pipe.out")
  [ "$((all - judged))" = "$after" ] || fail "--report - <$recording: $judged of $all frames judged, not all but $after"
done <<TABLE
win.replay;;0;34;
fall.replay;;1;0;
win.replay;--limit body_bytes=4151;2;;kwruns: the recording is over 4151 bytes; this archive takes recordings up to that size
TABLE
echo "kwruns --report from a pipe as on the file: frames up to completion, or all; over the size limit refused"
