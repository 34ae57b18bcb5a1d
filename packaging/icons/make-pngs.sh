#!/bin/sh
# Redraws the icon's PNG sizes from kwshooter.svg (rsvg-convert, from Debian's
# librsvg2-bin), and the Windows icon from them (ImageMagick's convert). They
# are committed, so building needs neither.
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" kwshooter.svg -o "kwshooter-$size.png"
done
convert kwshooter-16.png kwshooter-24.png kwshooter-32.png kwshooter-48.png kwshooter-64.png \
  kwshooter-128.png kwshooter-256.png kwshooter.ico
