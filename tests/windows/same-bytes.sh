#!/bin/sh
# same-bytes.sh BUILD WORK PROGRAM...: each PROGRAM (a path in the build
# directory BUILD, as Ninja names it) has no link time in its PE header, and
# linking it again, twice, in two different seconds, gives its bytes again.
# The links run in the scratch directory WORK, which is removed at the end.
set -eu
build=$1 work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$build"
status=0
# The COFF header's TimeDateStamp: 4 bytes, 8 into the PE header.
time_stamp() {
  pe=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -tu4 -j $((pe + 8)) -N 4 "$1" | tr -d ' '
}
for program in "$@"; do
  stamp=$(time_stamp "$program")
  [ "$stamp" = 0 ] || { echo "FAIL: $program: the PE header holds a link time ($stamp)"; status=1; }
  # The link step as Ninja runs it, writing into WORK instead.
  link=$(ninja -t commands "$program" | tail -n 1)
  for n in 1 2; do
    [ "$n" = 1 ] || while [ "$(date +%s)" = "$linked" ]; do sleep 0.1; done
    echo "$link" | sed "s# -o $program # -o $work/$n.exe #; s#--out-implib,[^ ]*#--out-implib,$work/$n.dll.a#" | sh
    linked=$(date +%s)
  done
  for n in 1 2; do
    cmp -s "$program" "$work/$n.exe" || {
      echo "FAIL: $program: link $n gave other bytes: $(cmp "$program" "$work/$n.exe" | head -n 1)"
      status=1
    }
  done
  [ "$status" = 0 ] && echo "$program: the same bytes from three links ($(wc -c <"$program") bytes)"
done
exit "$status"
