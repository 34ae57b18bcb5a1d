#!/bin/sh
# Redraws the icon's PNG sizes from kwshooter.svg (rsvg-convert, from Debian's
# librsvg2-bin). The PNGs are committed, so building needs neither.
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" kwshooter.svg -o "kwshooter-$size.png"
done
