#!/bin/sh
# Rewrites the expected output of every golden replay from the kwsim given (or
# build/tools/kwsim). Run it only after a deliberate change to the rules, and
# read the diff before committing it.
set -eu
kwsim=${1:-build/tools/kwsim}
cd "$(dirname "$0")/.."
for replay in tests/replays/*.replay; do
  "$kwsim" "$replay" > "${replay%.replay}.expected.jsonl"
done
