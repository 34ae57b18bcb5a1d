#!/usr/bin/env bash
# make-notices.sh PACKAGE SOURCES OUT [crlf]: OUT, the notices of the third-party
# parts that PACKAGE (a name in packages.txt) carries: for each, what of it the
# package holds and its Debian copyright file, as it is (components.txt says
# which). SOURCES is the folder where cmake/third_party/ unpacked Debian's source
# packages for that build. With crlf, Windows line endings. The licence texts
# that those files point to in /usr/share/common-licenses/ (where a Debian
# system keeps them, and a Windows machine or a browser's visitor has none)
# follow at the end, each once, as this machine's base-files has them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
package=$1 sources=$2 out=$3 endings=${4:-lf}
fail() { echo "make-notices.sh: $*" >&2; exit 1; }

table() { grep -v -e '^#' -e '^[[:space:]]*$' "$here/$1"; }
parts=$(table packages.txt | awk -v p="$package" '$1 == p { $1 = ""; print }')
[ -n "$parts" ] || fail "no package \"$package\" in packages.txt"

# notice_file FROM: the copyright file that FROM (source:NAME or doc:NAME) names.
notice_file() {
  local kind=${1%%:*} name=${1#*:} found=()
  case "$kind" in
    source)
      shopt -s nullglob
      found=("$sources/$name"-[0-9]*/debian/copyright)
      shopt -u nullglob
      [ ${#found[@]} = 1 ] || fail "not one unpacked source of $name in $sources: ${found[*]:-none}"
      echo "${found[0]}" ;;
    doc)
      dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null | grep -qx installed ||
        fail "the Debian package $name is not installed"
      [ -f "/usr/share/doc/$name/copyright" ] || fail "no /usr/share/doc/$name/copyright"
      echo "/usr/share/doc/$name/copyright" ;;
    *) fail "components.txt: \"$1\" is neither source:NAME nor doc:NAME" ;;
  esac
}

# origin FROM: the Debian package and version that the file comes from.
origin() {
  local kind=${1%%:*} name=${1#*:}
  if [ "$kind" = source ]; then
    local tree
    tree=$(basename "$(dirname "$(dirname "$(notice_file "$1")")")")
    echo "Debian's source package $name, version ${tree#"$name"-}: its debian/copyright"
  else
    echo "Debian's package $name, version $(dpkg-query -W -f='${Version}' "$name")" \
      "(source package $(dpkg-query -W -f='${source:Package} ${source:Version}' "$name")):" \
      "its /usr/share/doc/$name/copyright"
  fi
}

{
  echo "KW Shooter: the notices of the third-party software in this package"
  echo
  echo "This package carries, inside its programs, parts of the software below."
  echo "For each: what of it is here, and its copyright and licence notice as"
  echo "Debian's package of it records them, unchanged. Where a notice points to"
  echo "a licence's text in /usr/share/common-licenses/ (where a Debian system"
  echo "keeps them), that text follows at the end of this file."
  for part in $parts; do
    row=$(table components.txt | awk -v c="$part" '$1 == c')
    [ -n "$row" ] || fail "packages.txt: no component \"$part\" in components.txt"
    from=$(awk '{print $2}' <<<"$row")
    what=$(sed -E 's/^[^[:space:]]+[[:space:]]+[^[:space:]]+[[:space:]]+//' <<<"$row")
    file=$(notice_file "$from")
    echo
    echo "==== $part ===="
    echo "Here: $what"
    echo "Notice: $(origin "$from")"
    echo
    cat "$file"
  done
} >"$out.tmp"

# The licence texts that the notices point to, each file once (GPL is GPL-3's link).
licences=/usr/share/common-licenses
named=$(grep -o "$licences/[A-Za-z0-9+-][A-Za-z0-9+-]*\(\.[0-9][0-9]*\)*" "$out.tmp" | sort -u || true)
declare -A names=()
for path in $named; do
  [ -f "$path" ] || fail "the notices point to $path, which this machine lacks (Debian's base-files has it)"
  real=$(readlink -f "$path")
  [ "$(dirname "$real")" = "$licences" ] || fail "$path is not a text in $licences"
  names[$real]="${names[$real]:+${names[$real]}, }$path"
done
if [ ${#names[@]} -gt 0 ]; then
  {
    echo
    echo "==== The licence texts named above ===="
    echo "The texts that the notices above point to in $licences/, as"
    echo "Debian's package base-files has them."
    for real in $(printf '%s\n' "${!names[@]}" | sort); do
      echo
      echo "==== Licence text: $real ===="
      echo "Named above as: ${names[$real]}"
      echo
      cat "$real"
    done
  } >>"$out.tmp"
fi
if [ "$endings" = crlf ]; then
  sed 's/\r$//; s/$/\r/' "$out.tmp" >"$out"
  rm "$out.tmp"
else
  mv "$out.tmp" "$out"
fi
