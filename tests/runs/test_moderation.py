"""The moderator of the main board's first places, against a real kwruns on SQLite or
PostgreSQL: python3 test_moderation.py sqlite|postgresql. Runs that would enter the first
places wait (pending) until the operator's token approves or rejects them; the board's
order at each step; a rejected run on the open board with its reason, which its player
reads; a run whose report crosses a threshold waits wherever it would rank."""

import os
import shutil
import subprocess
import sys

from harness import SOURCE, Backend, Failure, Server, bearer, call, check, distinct, work_dir

KWSUBMIT = os.environ.get("KWSUBMIT", "kwsubmit")
TAS = os.path.join(SOURCE, "tests", "replays", "long", "win_1200fps.replay")

TOKEN = "moderator-token-for-the-tests-0123456789"
PLACES = 2
# Thresholds no run can cross (a share of 101 %, a thousand key changes a second): the
# runs here are the solver's, which the report flags, and these cases are about places.
UNFLAGGED = ["--limit", "report_same_frames_percent=101", "--limit", "report_period_percent=101", "--limit",
             "report_key_changes_per_second=1000"]


def main():
    kind = sys.argv[1]
    backend = Backend(kind)
    token_file = os.path.join(work_dir("token-"), "token")
    with open(token_file, "w") as f:
        f.write(TOKEN + "\n")
    common = ["--admin-token-file", token_file, "--limit", "submissions_per_minute=10000", "--limit",
              "moderated_places=%d" % PLACES]
    server = Server(backend.url, *(common + UNFLAGGED))
    port = server.port
    ids = {}

    def submit(name, k):
        status, answer = call(port, "POST", "/api/runs?name=" + name, distinct(k))
        check(status == 201, "%s: %s %s" % (name, status, answer))
        ids[name] = answer["id"]
        return answer

    def boards():
        main = call(port, "GET", "/api/board")[1]
        open_board = call(port, "GET", "/api/board?board=open")[1]
        return ([r["name"] for r in main["runs"]], [(p["name"], p["place"]) for p in main["pending"]],
                [r["name"] for r in open_board["runs"]], main["total"])

    def expect(main, pending, open_board, what):
        seen = boards()
        check(seen == (main, pending, open_board, len(main)), "%s: main %s, pending %s, open %s, total %s"
              % ((what,) + seen))

    def moderate(name, step, token=TOKEN, reason=None):
        return call(port, "POST", "/api/runs/%d/%s" % (ids[name], step), reason, bearer(token) if token else {})

    try:
        # The first runs would enter the first places: each waits, on the open board meanwhile.
        answer = submit("alice", 1)
        check(answer["rank"] == 1 and answer["board"] == "main" and answer["moderation"]["state"] == "pending" and
              "waits for a moderator before it takes place 1" in answer["moderation"]["note"],
              "alice's answer: %s" % answer)
        submit("bob", 2)
        expect([], [("alice", 1), ("bob", 1)], ["alice", "bob"], "two pending")
        status, run = call(port, "GET", "/api/runs/%d" % ids["bob"])
        check(run["moderation"]["state"] == "pending" and run["report"]["frames"] == run["completion_frame"],
              "bob's run: %s" % run)

        # Only the operator's token moderates; what does not read is refused, changing nothing.
        for what, token, step, reason, expected in [("no token", None, "approve", None, 403),
                                                    ("a wrong token", "x" * 40, "approve", None, 403),
                                                    ("a wrong token", TOKEN + "x", "reject", b"no", 403),
                                                    ("no reason", TOKEN, "reject", None, 400),
                                                    ("a reason of spaces", TOKEN, "reject", b"   ", 400),
                                                    ("a control character", TOKEN, "reject", b"a\x07b", 400)]:
            status, answer = moderate("alice", step, token, reason)
            check(status == expected and answer["error"], "%s: %s %s" % (what, status, answer))
        check(call(port, "POST", "/api/runs/999999/approve", None, bearer(TOKEN))[0] == 404, "no such run")
        check(call(port, "GET", "/api/runs/%d/approve" % ids["alice"])[0] == 405, "GET of approve")
        expect([], [("alice", 1), ("bob", 1)], ["alice", "bob"], "after refused moderation")

        status, answer = moderate("alice", "approve")
        check(status == 200 and answer == {"id": ids["alice"], "moderation": "approved", "rank": 1},
              "alice approved: %s %s" % (status, answer))
        expect(["alice"], [("bob", 2)], ["alice", "bob"], "alice approved")
        check(moderate("alice", "approve")[0] == 409, "approved twice")
        status, run = call(port, "GET", "/api/runs/%d" % ids["alice"])
        check(run["moderation"]["state"] == "approved" and "rank 1 on the main board" in run["moderation"]["note"],
              "alice's run after approval: %s" % run)

        # Rejected: off the main board, on the open board, and its player reads why.
        status, answer = moderate("bob", "reject", reason=b"Its key changes fall on every 6th frame")
        check(status == 200 and answer["moderation"] == "rejected", "bob rejected: %s %s" % (status, answer))
        expect(["alice"], [], ["alice", "bob"], "bob rejected")
        status, run = call(port, "GET", "/api/runs/%d" % ids["bob"])
        check(run["board"] == "open" and run["moderation"]["reason"] == "Its key changes fall on every 6th frame." and
              "every 6th frame. It stays on the open board." in run["moderation"]["note"],
              "bob's run after rejection: %s" % run)
        check(moderate("bob", "approve")[0] == 409 and moderate("bob", "reject", reason=b"again")[0] == 409,
              "a rejected run moderated again")

        # Within the first places a new run waits; past them it is ranked at once.
        submit("carol", 3)
        expect(["alice"], [("carol", 2)], ["alice", "bob", "carol"], "carol pending")
        check(moderate("carol", "approve")[1]["rank"] == 2, "carol approved")
        answer = submit("dave", 4)
        check(answer["rank"] == 3 and "moderation" not in answer, "dave past the places: %s" % answer)
        expect(["alice", "carol", "dave"], [], ["alice", "bob", "carol", "dave"], "dave ranked at once")

        # A ranked run rejected: off the main board, and the others move up.
        status, _ = moderate("alice", "reject", reason=b"A recording made by a program.")
        check(status == 200, "alice rejected after approval: %s" % status)
        expect(["carol", "dave"], [], ["alice", "bob", "carol", "dave"], "alice rejected")
        server.stop()

        # With the thresholds as shipped the solver's run is flagged: it waits wherever it ranks.
        server = Server(backend.url, *common)
        port = server.port
        answer = submit("erin", 5)
        check(answer["rank"] == 3 and answer["moderation"]["state"] == "pending" and
              "looks like a program's" in answer["moderation"]["note"], "a flagged run: %s" % answer)
        main = call(port, "GET", "/api/board")[1]
        check([p["name"] for p in main["pending"]] == ["erin"] and main["pending"][0]["report"]["flags"],
              "the flagged run on the board: %s" % main)

        # kwsubmit says what the page says: the pending run's note, the moderator's word at the
        # next kwsubmit, a refusal from the main board in the player's words with the open board
        # offered (asked from a terminal, named otherwise).
        config = work_dir("kwsubmit-")
        run_file = os.path.join(config, "run.replay")

        def kwsubmit(body, args=(), terminal_answer=None):
            with open(run_file, "wb") as f:
                f.write(body)
            command = [KWSUBMIT, "--archive", "http://127.0.0.1:%d" % port, "--name", "frank"] + list(args) + [run_file]
            env = dict(os.environ, XDG_CONFIG_HOME=config)
            if terminal_answer is None:
                return subprocess.run(command, capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL)
            master, slave = os.openpty()
            try:
                p = subprocess.Popen(command, stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     env=env)
                os.write(master, terminal_answer)
                try:
                    out, err = p.communicate(timeout=60)
                except subprocess.TimeoutExpired:  # ended here, not left behind
                    p.kill()
                    p.wait()
                    raise
                return subprocess.CompletedProcess(command, p.returncode, out, err)
            finally:
                os.close(master)
                os.close(slave)

        try:
            p = kwsubmit(distinct(6))
            check(p.returncode == 0 and "waits for a moderator" in p.stdout, "kwsubmit, pending: %s %s"
                  % (p.stdout, p.stderr))
            frank = int(p.stdout.split()[1].rstrip(":"))
            check(call(port, "POST", "/api/runs/%d/reject" % frank, b"Made by a program", bearer(TOKEN))[0] == 200,
                  "frank's run rejected")
            p = kwsubmit(open(TAS, "rb").read())
            check(p.returncode == 1 and ("run %d: A moderator did not approve this run" % frank) in p.stdout and
                  "Made by a program." in p.stdout, "kwsubmit tells the moderator's word: %s" % p.stdout)
            check("cannot go on the main board" in p.stderr and "--board open " + run_file in p.stderr and
                  "board=open" not in p.stderr, "kwsubmit's refusal: %s" % p.stderr)
            p = kwsubmit(open(TAS, "rb").read(), terminal_answer=b"y\n")
            check(p.returncode == 0 and "Submit it to the open board instead?" in p.stderr and
                  "on the open board" in p.stdout and "A moderator" not in p.stdout,
                  "kwsubmit to the open board from a terminal: %s %s" % (p.stdout, p.stderr))
        finally:
            shutil.rmtree(config)
        print("pending, approved, rejected and flagged, on %s, the board in order at each step; kwsubmit's words"
              % kind)
    finally:
        try:
            server.stop()
        finally:
            backend.close()
            os.remove(token_file)
            os.rmdir(os.path.dirname(token_file))


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print("FAIL moderation: %s" % e)
        sys.exit(1)
