#!/bin/sh
# wine-prefix.sh up|down: makes the wine prefix that WINEPREFIX names, with a
# wine server kept running for the tests (else each wine start pays for its
# own), or stops that server and removes the prefix. A new prefix every run:
# it is 700 MB and takes 9 s, so it is not worth keeping. TMPDIR, where wine
# keeps its server's socket, is made and removed with it.
set -eu
case "$1" in
  up)
    rm -rf "$WINEPREFIX" "$TMPDIR"
    mkdir -p "$WINEPREFIX" "$TMPDIR"
    wineserver -p </dev/null >/dev/null 2>&1
    DISPLAY= wineboot -i >/dev/null 2>&1
    ;;
  down)
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX" "$TMPDIR"
    ;;
esac
