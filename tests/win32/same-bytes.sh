#!/bin/sh
# same-bytes.sh BUILD WORK MAKE_PACKAGES PROGRAM...: each PROGRAM (a path in the
# build directory BUILD, as Ninja names it) has no time stamp in its PE header,
# and making it again (its last step: the link, or the strip of a shipped copy),
# twice, in two different seconds, gives its bytes again. So do the zip and the
# installer: made again by MAKE_PACKAGES (packaging/windows/make-packages.sh)
# twice, in two folders and two different seconds, they are the bytes of those
# that ./dev.sh windows made in BUILD. The steps run in the scratch directory
# WORK, which is removed at the end.
set -eu
build=$1 work=$2 make_packages=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$build"
status=0
no() { echo "FAIL: $*"; status=1; }

# The COFF header's TimeDateStamp: 4 bytes, 8 into the PE header.
time_stamp() {
  pe=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -tu4 -j $((pe + 8)) -N 4 "$1" | tr -d ' '
}

# make_again PROGRAM N: PROGRAM's last step as Ninja runs it, writing WORK/N-I.exe
# instead (I: the program's place in the list), and its link map, if any, beside it.
make_again() {
  out="$work/$2-$3.exe"
  step=$(ninja -t commands "$1" | tail -n 1 |
    sed "s# -o [^ ]*$1 # -o $out #; s#--out-implib,[^ ]*#--out-implib,$work/$2-$3.dll.a#; s#-Map=[^ ]*#-Map=$work/$2-$3.map#")
  case "$step" in
    *" -o $out "*) sh -c "$step" ;;
    *) no "$1: no step that writes it in: $(ninja -t commands "$1" | tail -n 1)" ;;
  esac
}

i=0
for program in "$@"; do
  i=$((i + 1))
  stamp=$(time_stamp "$program")
  [ "$stamp" = 0 ] || no "$program: the PE header holds a time stamp ($stamp)"
  make_again "$program" 1 "$i"
done
# The second time in a later second than the first.
made=$(date +%s)
while [ "$(date +%s)" = "$made" ]; do sleep 0.1; done
i=0
for program in "$@"; do
  i=$((i + 1))
  make_again "$program" 2 "$i"
  same=yes
  for n in 1 2; do
    cmp -s "$program" "$work/$n-$i.exe" ||
      { same=; no "$program: made again ($n), other bytes: $(cmp "$program" "$work/$n-$i.exe" 2>&1 | head -n 1)"; }
  done
  [ -n "$same" ] && echo "$program: the same $(wc -c <"$program") bytes three times"
done

# The packages, each time in a folder of its own, from copies of their files
# made then (so with other file times).
bash "$make_packages" "$build" "$work/packages-1" >"$work/made-1" 2>"$work/log-1" ||
  no "the packages could not be made: $(cat "$work/log-1")"
made=$(date +%s)
while [ "$(date +%s)" = "$made" ]; do sleep 0.1; done
bash "$make_packages" "$build" "$work/packages-2" >"$work/made-2" 2>"$work/log-2" ||
  no "the packages could not be made again: $(cat "$work/log-2")"
for package in $(cat "$work/made-1"); do
  name=$(basename "$package")
  if [ ! -f "$name" ]; then
    no "no $name in $build (made by ./dev.sh windows)"
    continue
  fi
  same=yes
  for n in 1 2; do
    cmp -s "$name" "$work/packages-$n/$name" ||
      { same=; no "$name: made again ($n), other bytes: $(cmp "$name" "$work/packages-$n/$name" 2>&1 | head -n 1)"; }
  done
  [ -n "$same" ] && echo "$name: the same $(wc -c <"$name") bytes three times, sha256 $(sha256sum "$name" | cut -d' ' -f1)"
done
[ -s "$work/made-1" ] || no "the packages' script named no package"
exit "$status"
