#!/usr/bin/env bash
# check-notices.sh PACKAGE FILE [LINK_MAP]: the notices FILE of PACKAGE (windows:
# the zip's and the installer's NOTICES.txt; web: the site's; deb: the .deb's
# copyright) name each third-party part that the package's programs link, each
# with its own licence's text beside it. With LINK_MAP (GNU ld's -Map of
# kwshooter.exe), every library archive that the link took code from must be
# one the table below knows, so that a new library cannot ship without its notice.
set -euo pipefail
package=$1 file=$2 map=${3:-}
[ -f "$file" ] || { echo "FAIL: no notices file $file"; exit 1; }
status=0
no() { echo "FAIL: $*"; status=1; }

# What each package must name, and a line of that part's own notice that must
# stand in the same section (for the .deb, the names in its copyright's comment).
#   package  part          its notice holds
expected=$(cat <<'TABLE'
windows    freeglut      Pawel W. Olszta
windows    mingw-w64     Files: mingw-w64-crt/crt/*
windows    winpthreads   Files: mingw-w64-libraries/winpthreads/*
windows    libstdc++     GCC RUNTIME LIBRARY EXCEPTION
windows    libgcc        GCC RUNTIME LIBRARY EXCEPTION
web        SDL2          Upstream-Name: SDL
web        emscripten    Upstream-Name: emscripten
web        musl          system/lib/libc/musl/*
web        libc++        system/lib/libcxx/*
web        libc++abi     system/lib/libcxxabi/*
web        compiler-rt   system/lib/compiler-rt/*
web        freeglut      Pawel W. Olszta
deb        freeglut      libglut3.12
deb        SDL2          libsdl2-2.0-0
deb        GL            libgl1
deb        GLU           libglu1-mesa
TABLE
)

# The archives of a Windows link, by the part they belong to; the project's own
# (libkw*.a) and Windows' import libraries (code of none: calls into the DLLs
# that come with Windows) need no notice.
#   archive                part
archives=$(cat <<'TABLE'
libfreeglut_static.a   freeglut
libmingw32.a           mingw-w64
libmingwex.a           mingw-w64
libmsvcrt.a            mingw-w64
libpthread.a           winpthreads
libwinpthread.a        winpthreads
libstdc++.a            libstdc++
libgcc.a               libgcc
libgcc_eh.a            libgcc
TABLE
)
import_libraries="kernel32 user32 gdi32 winmm opengl32 glu32 winspool shell32 ole32 oleaut32 uuid comdlg32 advapi32"

text=$(tr -d '\r' <"$file")
# section PART: the notices' sections whose "Here:" line names PART (a word
# there, with "'s" and punctuation around it taken away).
section() {
  awk -v part="$1" '
    /^==== .* ====$/ { keep = 0; next }
    /^Here: / { words = " " $0 " "; gsub(/\047s/, " ", words); gsub(/[,:;()]/, " ", words)
                keep = index(words, " " part " ") > 0 }
    keep' <<<"$text"
}

rows=$(awk -v p="$package" '$1 == p' <<<"$expected")
[ -n "$rows" ] || { echo "FAIL: no package \"$package\" in the table"; exit 1; }
while read -r _ part evidence; do
  if [ "$package" = deb ]; then
    # The copyright's header comment names each library and its package.
    comment=$(awk '/^Comment:/ {on = 1} on && /^[^ ]/ && !/^Comment:/ {exit} on' <<<"$text")
    grep -qw -- "$part" <<<"$comment" || no "$file: its comment does not name $part"
    grep -qF -- "$evidence" <<<"$comment" || no "$file: its comment does not name $part's package $evidence"
    continue
  fi
  body=$(section "$part")
  if [ -z "$body" ]; then
    no "$file names no $part"
  elif ! grep -qF -- "$evidence" <<<"$body"; then
    no "$file: the section naming $part lacks its notice (\"$evidence\")"
  fi
done <<<"$rows"

if [ -n "$map" ]; then
  [ -f "$map" ] || { echo "FAIL: no link map $map"; exit 1; }
  # The archives that the link took members from.
  linked=$(awk '/^Archive member included/ {on = 1; next} /^(Discarded input sections|Memory Configuration)/ {on = 0}
                on && /^[^ ]/ { sub(/\(.*/, ""); n = split($0, p, "/"); print p[n] }' "$map" | sort -u)
  [ -n "$linked" ] || no "$map: no archive members in the link map"
  for archive in $linked; do
    case "$archive" in libkw*.a) continue ;; esac
    name=${archive#lib}
    name=${name%.a}
    grep -qw -- "$name" <<<"$import_libraries" && continue
    part=$(awk -v a="$archive" '$1 == a {print $2}' <<<"$archives")
    if [ -z "$part" ]; then
      no "kwshooter.exe links $archive, which no notice covers: add it to the tables"
    elif ! awk -v p="$package" -v c="$part" '$1 == p && $2 == c {found = 1} END {exit !found}' <<<"$expected"; then
      no "kwshooter.exe links $archive ($part), which $package's table lacks"
    fi
  done
fi
[ "$status" = 0 ] && echo "$file: $(awk -v p="$package" '$1 == p {printf "%s ", $2}' <<<"$expected")named, each with its notice"
exit "$status"
