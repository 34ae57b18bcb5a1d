#!/usr/bin/env bash
# check-notices.sh PACKAGE FILE [LINK_MAP]: the notices FILE of PACKAGE (windows:
# the zip's and the installer's NOTICES.txt; web: the site's) name each
# third-party part that the package's programs link, each with its own
# licence's text beside it, and every licence text that a notice points to in
# /usr/share/common-licenses/ (which a Windows machine or a browser's visitor
# does not have) is in the file, as this machine's base-files has it. With LINK_MAP (GNU ld's -Map of kwshooter.exe),
# every library archive that the link took code from must be one the table
# below knows, so that a new library cannot ship without its notice.
# check-notices.sh deb DEB: the .deb's copyright names each library that its
# game links, with the Debian package it comes from, and the game links each
# of them dynamically (and no other).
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
web        emscripten    Upstream-Name: emscripten
web        musl          system/lib/libc/musl/*
web        libc++        system/lib/libcxx/*
web        libc++abi     system/lib/libcxxabi/*
web        compiler-rt   system/lib/compiler-rt/*
web        freeglut      Pawel W. Olszta
TABLE
)

# The .deb's game, and the libraries it links, each from its own Debian package.
#   part       package         library
deb_libraries=$(cat <<'TABLE'
freeglut     libglut3.12     libglut.so.3.12
SDL2         libsdl2-2.0-0   libSDL2-2.0.so.0
GL           libopengl0      libOpenGL.so.0
GLU          libglu1-mesa    libGLU.so.1
X11          libx11-6        libX11.so.6
libstdc++    libstdc++6      libstdc++.so.6
libgcc       libgcc-s1       libgcc_s.so.1
glibc        libc6           libc.so.6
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

if [ "$package" = deb ]; then
  unpacked=$(mktemp -d)
  trap 'rm -rf "$unpacked"' EXIT
  dpkg-deb -x "$file" "$unpacked"
  copyright="$unpacked/usr/share/doc/kwshooter/copyright"
  game="$unpacked/usr/games/kwshooter"
  [ -f "$copyright" ] || { echo "FAIL: $file holds no /usr/share/doc/kwshooter/copyright"; exit 1; }
  [ -f "$game" ] || { echo "FAIL: $file holds no /usr/games/kwshooter"; exit 1; }
  # The copyright's header comment names each library and its package.
  comment=$(awk '/^Comment:/ {on = 1; print; next} on && /^ / {print; next} {on = 0}' "$copyright" | tr '\n' ' ' | tr -s ' ')
  needed=$(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  while read -r part deb library; do
    grep -qF -- " $part (" <<<"$comment" || no "the copyright's comment does not name $part"
    grep -qF -- "($deb)" <<<"$comment" || no "the copyright's comment does not name $part's package $deb"
    grep -qxF -- "$library" <<<"$needed" || no "the game does not link $library ($part) dynamically"
  done <<<"$deb_libraries"
  for library in $needed; do
    awk -v l="$library" '$3 == l {found = 1} END {exit !found}' <<<"$deb_libraries" ||
      no "the game links $library, which the copyright's comment does not name: add it to the tables"
  done
  [ "$status" = 0 ] && echo "$(basename "$file"): $(awk '{printf "%s ", $1}' <<<"$deb_libraries")linked dynamically, each named with its package"
  exit "$status"
fi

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
  body=$(section "$part")
  if [ -z "$body" ]; then
    no "$file names no $part"
  elif ! grep -qF -- "$evidence" <<<"$body"; then
    no "$file: the section naming $part lacks its notice (\"$evidence\")"
  fi
done <<<"$rows"

# The licence texts the notices point to: each in a section of its own, whole.
licences=/usr/share/common-licenses
named=$(grep -o "$licences/[A-Za-z0-9+-][A-Za-z0-9+-]*\(\.[0-9][0-9]*\)*" <<<"$text" | sort -u || true)
for path in $named; do
  [ -f "$path" ] || { no "$file points to $path, which this machine lacks to compare with"; continue; }
  real=$(readlink -f "$path")
  body=$(awk -v want="==== Licence text: $real ====" '
    /^==== .* ====$/ { keep = ($0 == want); skip = 2; next }
    keep && skip > 0 { skip--; next }   # its "Named above as" line and the empty one
    keep' <<<"$text")
  if [ -z "$body" ]; then
    no "$file points to $path but does not carry its text"
  elif [ "$body" != "$(cat "$real")" ]; then
    no "$file: the text of $real differs from this machine's"
  fi
done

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
[ "$status" = 0 ] && echo "$file: $(awk -v p="$package" '$1 == p {printf "%s ", $2}' <<<"$expected")named, each with its notice, and the $(wc -w <<<"$named") licence texts they point to"
exit "$status"
