#!/bin/sh
# kwruns refuses, before it opens anything, a command line whose numbers do not
# read whole: a port or a count with a sign, a space or anything after its digits
# was once taken as the number in front (127.0.0.1:80abc listened on port 80).
# options_refused.sh KWRUNS WORKDIR
set -eu
kwruns=$1 work=$2
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# arguments ; the first line kwruns says
while IFS=';' read -r args said; do
  got=0
  # shellcheck disable=SC2086 # the arguments are words
  # (bounded: a kwruns that takes the line serves until stopped)
  timeout 10 "$kwruns" $args --db "sqlite:$work/never.sqlite" >"$work/out" 2>"$work/err" </dev/null || got=$?
  [ "$got" = 2 ] || { echo "FAIL: kwruns $args: status $got, not 2"; cat "$work/err"; exit 1; }
  [ "$(head -n 1 "$work/err")" = "kwruns: $said" ] || { echo "FAIL: kwruns $args said: $(head -n 1 "$work/err")"; exit 1; }
  [ ! -e "$work/never.sqlite" ] || { echo "FAIL: kwruns $args made its database"; exit 1; }
done <<'CASES'
--listen 127.0.0.1:80abc;--listen 127.0.0.1:80abc: give HOST:PORT, such as 127.0.0.1:8080
--listen 127.0.0.1:+80;--listen 127.0.0.1:+80: give HOST:PORT, such as 127.0.0.1:8080
--listen 127.0.0.1:-1;--listen 127.0.0.1:-1: give HOST:PORT, such as 127.0.0.1:8080
--listen 127.0.0.1:65536;--listen 127.0.0.1:65536: give HOST:PORT, such as 127.0.0.1:8080
--listen 127.0.0.1:;--listen 127.0.0.1:: give HOST:PORT, such as 127.0.0.1:8080
--listen :8080;--listen :8080: give HOST:PORT, such as 127.0.0.1:8080
--verifiers 4x;--verifiers 4x: give a number from 1 to 256
--verifiers +4;--verifiers +4: give a number from 1 to 256
--verifiers 0;--verifiers 0: give a number from 1 to 256
--verifiers 257;--verifiers 257: give a number from 1 to 256
--limit frames=+5;--limit frames=+5: the value must be a whole number from 1
--limit frames=99999999999999999999;--limit frames=99999999999999999999: the value must be a whole number from 1
CASES
echo "12 command lines refused in words, no database made"
