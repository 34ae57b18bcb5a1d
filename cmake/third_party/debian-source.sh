#!/usr/bin/env bash
# debian-source.sh PACKAGE VERSION DSC_SHA256 DIR: Debian's source package of
# PACKAGE at VERSION, unpacked at DIR/PACKAGE-VERSION (printed on standard
# output). The download is kept in DIR and checked against the pinned SHA-256 of
# its .dsc file; dpkg-source then checks every other file of the package against
# the checksums that the .dsc lists. Nothing is fetched when DIR already holds a
# checked copy.
#
# apt needs a deb-src entry for the archive the machine already uses; when there
# is none, one is added beside the deb entries (as root, or through sudo).
set -euo pipefail
package=$1 version=$2 pinned=$3 dir=$4
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
upstream=${version#*:}
upstream=${upstream%-*}
upstream=${upstream%+dfsg*}
dsc="$dir/${package}_${version#*:}.dsc"
tree="$dir/$package-$version"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

has_deb_src() {
  grep -hEs '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources >/dev/null
}

add_deb_src() {
  echo "debian-source.sh: adding a deb-src entry beside the deb entries" >&2
  local out=/etc/apt/sources.list.d/kwshooter-deb-src.sources f
  local tmp
  tmp=$(mktemp)
  : >"$tmp.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Each deb822 stanza of type deb, again as deb-src.
    awk 'BEGIN {RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*(^| )deb( |\n|$)/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >>"$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # One-line entries: "deb [opts] URI SUITE COMP..." becomes "deb-src ...".
    sed -n 's/^deb /deb-src /p' "$f" >>"$tmp.list"
  done
  [ -s "$tmp" ] && as_root install -m 644 "$tmp" "$out"
  [ -s "$tmp.list" ] && as_root install -m 644 "$tmp.list" /etc/apt/sources.list.d/kwshooter-deb-src.list
  rm -f "$tmp" "$tmp.list"
  as_root apt-get update -qq
}

checked() { [ -f "$dsc" ] && echo "$pinned  $dsc" | sha256sum -c --status; }

if ! checked; then
  command -v dpkg-source >/dev/null || as_root apt-get install -y -qq --no-install-recommends dpkg-dev >&2
  has_deb_src || add_deb_src
  ( cd "$dir" && apt-get source --download-only -qq "$package=$version" >&2 ) || {
    as_root apt-get update -qq
    ( cd "$dir" && apt-get source --download-only -qq "$package=$version" >&2 )
  }
  if ! checked; then
    echo "debian-source.sh: $dsc does not have the pinned SHA-256 $pinned" >&2
    sha256sum "$dsc" >&2 || true
    exit 1
  fi
  rm -rf "$tree"
fi
if [ ! -d "$tree" ]; then
  rm -rf "$tree.tmp"
  dpkg-source --no-copy -x "$dsc" "$tree.tmp" >&2
  mv "$tree.tmp" "$tree"
fi
echo "$tree"
