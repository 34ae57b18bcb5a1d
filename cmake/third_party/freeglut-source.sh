#!/usr/bin/env bash
# freeglut-source.sh DIR: Debian's freeglut source package at the pinned
# version, unpacked under DIR/sources; prints its folder. The browser build
# takes the stroke font's data from it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/pins.sh"
exec "$here/debian-source.sh" freeglut "$freeglut_version" "$freeglut_dsc_sha256" "$1/sources"
