#!/usr/bin/env bash
# A recording cut off by a kill keeps every frame that ran before it, as whole
# lines, and kwsim replays all of them; a second kwplay cannot record into it
# meanwhile.
. "$(dirname "$0")/lib.sh"
start_wm
start_game "$KWPLAY" --record "$WORK/killed.replay"
hold Right
recorded() { grep -c '^frame [0-9]* right$' "$WORK/killed.replay" 2>/dev/null || true; }
for _ in $(seq 1 300); do [ "$(recorded)" -gt 10 ] && break; sleep 0.1; done
# A second kwplay recording into the same file is refused before it opens a
# window, and the file stays the first one's.
status=0
second=$("$KWPLAY" --record "$WORK/killed.replay" 2>&1 </dev/null) || status=$?
[ "$status" = 2 ] || fail "a second kwplay recording into the same file ended with $status: $second"
grep -q "is being recorded by another kwplay" <<<"$second" || fail "the second kwplay said: $second"
[ "$(recorded)" -gt 10 ] || fail "the second kwplay emptied the first one's recording"
kill -KILL "$game_pid"
[ "$(wait_for_exit)" = 137 ] || fail "kwplay did not end by the kill"
release Right
sleep 0.3
recording="$WORK/killed.replay"
[ "$(tail -c 1 "$recording" | od -An -c | tr -d ' ')" = '\n' ] || fail "the recording does not end with a whole line"
frames=$(grep -c '^frame ' "$recording")
[ "$frames" -gt 10 ] || fail "only $frames frames before the kill"
"$KWSIM" --final "$recording" >"$WORK/kwsim.out" 2>"$WORK/kwsim.err" || fail "kwsim rejects the recording: $(cat "$WORK/kwsim.err")"
grep -q "\"frame\":$frames," "$WORK/kwsim.out" || fail "kwsim did not replay all $frames frames"
[ -s "$WORK/kwsim.err" ] && fail "kwsim complained: $(cat "$WORK/kwsim.err")"
exit 0
