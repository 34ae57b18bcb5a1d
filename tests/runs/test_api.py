"""The archive's API against a real kwruns on loopback, on a real SQLite file or a
real PostgreSQL the test starts itself: python3 test_api.py sqlite|postgresql."""

import os
import shutil
import socket
import subprocess
import sys
import urllib.parse

from harness import (KWRUNS, KWSIM, SOURCE, WIN, Backend, Failure, Server, bearer, call, check, completion_seconds,
                     kwsim_final, read_to_end, run_cases, variant, work_dir)

KWSUBMIT = os.environ.get("KWSUBMIT", "kwsubmit")
TAS = os.path.join(SOURCE, "tests", "replays", "long", "win_1200fps.replay")
LIMITS = {"frames": 30000, "body_bytes": 1 << 20, "name_characters": 32, "submissions_per_minute": 10000}
TOKEN = "operator-token-for-the-tests-0123456789"


class Archive:
    def __init__(self, kind):
        self.backend = Backend(kind)
        token_file = os.path.join(self.backend.dir, "token")
        with open(token_file, "w") as f:
            f.write(TOKEN + "\n")
        args = ["--admin-token-file", token_file]
        for name, value in LIMITS.items():
            args += ["--limit", "%s=%d" % (name, value)]
        try:
            self.server = Server(self.backend.url, *args)
        except Exception:
            self.backend.close()
            raise
        self.port = self.server.port
        self.keys = {}
        self.next_variant = 2

    def submit(self, name, body, headers=None, board=None):
        query = "name=" + urllib.parse.quote(name, safe="") + ("&board=" + board if board else "")
        return call(self.port, "POST", "/api/runs?" + query, body, headers)

    def fresh(self):
        """A recording no one has submitted: the winning run on a finer clock."""
        self.next_variant += 1
        return variant(self.next_variant)

    def everything(self):
        """The whole archive as the API shows it, to see that a refusal changed nothing."""
        return [call(self.port, "GET", "/api/board?board=%s&limit=100" % b)[1] for b in ("main", "open")]

    def close(self):
        try:
            return self.server.stop()
        finally:
            self.backend.close()


def main():
    kind = sys.argv[1]
    a = Archive(kind)
    win = open(WIN, "rb").read()
    win_seconds = completion_seconds(WIN)
    state = {}

    def accepts_the_winning_run():
        status, answer = a.submit("alice", win)
        check(status == 201, "win.replay: %s %s" % (status, answer))
        check(abs(answer["time"] - win_seconds) < 1e-9, "time %r, kwsim's ticks say %r" % (answer["time"], win_seconds))
        check(answer["rank"] == 1 and answer["board"] == "main", "rank %r on %r" % (answer["rank"], answer["board"]))
        check(len(answer["key"]) == 43, "no key for a new name: %s" % answer)
        a.keys["alice"] = answer["key"]
        state["win_id"] = answer["id"]
        status, page = call(a.port, "GET", "/api/board")
        check(status == 200 and page["total"] == 1, "board: %s %s" % (status, page))
        entry = page["runs"][0]
        check((entry["name"], entry["rank"], entry["id"]) == ("alice", 1, answer["id"]), "board entry %s" % entry)
        check(abs(entry["time"] - win_seconds) < 1e-9, "board time %r" % entry["time"])

    def one_run_and_its_recording():
        status, run = call(a.port, "GET", "/api/runs/%d" % state["win_id"])
        check(status == 200, "run: %s %s" % (status, run))
        _, final, _ = kwsim_final(win)
        check(run["final"] + "\n" == final, "final line is not kwsim --final's")
        check((run["name"], run["rank"], run["board"]) == ("alice", 1, "main"), "run %s" % run)
        check(run["date"].endswith("Z") and len(run["date"]) == 20, "date %r" % run["date"])
        status, recording = call(a.port, "GET", "/api/runs/%d/replay" % state["win_id"])
        check(status == 200 and kwsim_final(recording)[1] == final, "the stored recording plays otherwise")

    def duplicate_is_one_run():
        before = a.everything()
        # The same run with its comments, spacing and grouping changed is the same recording.
        respelled = b"# again\n" + win.replace(b"repeat 6 1 right space",
                                                b"repeat 3 1 space  right\nrepeat 3 1 right space")
        for name, body in [("alice", win), ("bob", win), ("bob", respelled)]:
            status, answer = a.submit(name, body, bearer(a.keys["alice"]) if name == "alice" else None)
            check(status == 409 and "as run %d" % state["win_id"] in answer["error"],
                  "%s: %s %s" % (name, status, answer))
        check(a.everything() == before, "a duplicate changed the board")
        # bob was not claimed by the refused run: his first run claims him now.
        status, answer = a.submit("bob", a.fresh())
        check(status == 201 and "key" in answer, "bob after a refused duplicate: %s %s" % (status, answer))
        a.keys["bob"] = answer["key"]

    def keys_guard_names():
        before = a.everything()
        other = a.keys["bob"]
        wrong = [("no key", {}, 401), ("another name's key", bearer(other), 403),
                 ("a key of the right form", bearer("A" * 43), 403), ("a key that does not read", bearer("short"), 401),
                 ("not Bearer", {"Authorization": "Basic " + a.keys["alice"]}, 401)]
        for what, headers, expected in wrong:
            status, answer = a.submit("alice", a.fresh(), headers)
            check(status == expected and answer["error"], "%s: %s %s" % (what, status, answer))
        check(a.everything() == before, "a refused key changed the board")
        status, answer = a.submit("alice", a.fresh(), bearer(a.keys["alice"]))
        check(status == 201 and "key" not in answer, "alice with her key: %s %s" % (status, answer))
        # The same time as her first run: ties go to the earlier, which stays her best.
        status, page = call(a.port, "GET", "/api/board")
        check([(r["name"], r["id"]) for r in page["runs"]][0] == ("alice", state["win_id"]), "tie: %s" % page)

    def refuses_what_does_not_finish():
        before = a.everything()
        runs = [("dies", open(os.path.join(SOURCE, "tests", "replays", "critter_touch.replay"), "rb").read(),
                 "the player dies at frame"),
                ("falls", open(os.path.join(SOURCE, "tests", "replays", "fall.replay"), "rb").read(),
                 "the player dies at frame"),
                ("never completes", b"".join(win.splitlines(True)[:100]), "without reaching Level Complete"),
                ("no frames", b"frequency 60\n# nothing\n", "no frames")]
        for what, body, says in runs:
            status, answer = a.submit("carol", body)
            check(status == 422 and says in answer["error"], "%s: %s %s" % (what, status, answer))
        check(a.everything() == before, "a refused run changed the board")

    def tool_assisted_goes_to_the_open_board():
        tas = open(TAS, "rb").read()
        status, answer = a.submit("dave", tas)
        check(status == 422 and "1/1000" in answer["error"] and "board=open" in answer["error"],
              "1,200 frames a second on the main board: %s %s" % (status, answer))
        for frames in [b"frequency 60\nframe 0 right\n", b"frequency 60\nframe 4 right\n"]:
            slowest = frames + win.split(b"\n", 4)[-1]
            status, answer = a.submit("dave", slowest)
            check(status == 422, "%r: %s %s" % (frames, status, answer))
        status, answer = a.submit("dave", tas, board="open")
        check(status == 201 and answer["board"] == "open", "on the open board: %s %s" % (status, answer))
        check(abs(answer["time"] - completion_seconds(TAS)) < 1e-9, "open board time %r" % answer["time"])
        main = call(a.port, "GET", "/api/board")[1]
        open_board = call(a.port, "GET", "/api/board?board=open")[1]
        check("dave" not in [r["name"] for r in main["runs"]], "a tool-assisted run on the main board")
        check(open_board["runs"][0]["name"] == "dave", "the faster tool-assisted run is not first on the open board")

    def malformed_scripts_in_kwsims_words():
        before = a.everything()
        for script in [b"frame 1\nbogus\n", b"frame 1 jump\n", b"repeat 0 5\n", b"frame 1\nfrequency 60\n",
                       b"frame ten\n", b"\x89PNG\r\n\x1a\n", b"frequency 0\n", b"frame 9223372036854775807\nframe 1\n"]:
            status, _, err = kwsim_final(script)
            check(status == 2 and err.startswith("kwsim: "), "kwsim takes %r" % script)
            status, answer = a.submit("erin", script)
            check(status == 422 and answer["error"].endswith(err[len("kwsim: "):].strip()),
                  "%r: %s %s, kwsim says %r" % (script, status, answer, err))
        check(a.everything() == before, "a malformed script changed the board")

    def bad_input_is_refused():
        before = a.everything()
        frames = LIMITS["frames"]
        cases = [
            ("body over the limit", "erin", b"#" * (LIMITS["body_bytes"] + 1), {}, 413, "bytes"),
            ("frames over the limit", "erin", b"frequency 60\nrepeat %d 1 right\n" % (frames + 1), {}, 413, "frames"),
            ("no body", "erin", b"", {}, 400, "no recording"),
            ("a form", "erin", b"name=x", {"Content-Type": "application/x-www-form-urlencoded"}, 415, "text/plain"),
            ("empty name", "", win, {}, 400, "name"),
            ("name too long", "x" * 33, win, {}, 400, "name"),
            ("bell in the name", "a\x07b", win, {}, 400, "name"),
            ("newline in the name", "a\nb", win, {}, 400, "name"),
            ("delete in the name", "a\x7fb", win, {}, 400, "name"),
            ("direction override", "a\u202eb", win, {}, 400, "name"),
            ("space at the end", "erin ", win, {}, 400, "name"),
            ("not UTF-8", b"\xff\xfe".decode("latin-1"), win, {}, 400, "name"),
            ("board of no kind", "erin", win, {}, 400, "board"),
        ]
        for what, name, body, headers, expected, says in cases:
            if what == "not UTF-8":
                path = "/api/runs?name=%FF%FE"
            elif what == "board of no kind":
                path = "/api/runs?name=erin&board=fast"
            else:
                path = "/api/runs?name=" + urllib.parse.quote(name, safe="")
            status, answer = call(a.port, "POST", path, body, headers)
            check(status == expected and says in answer.get("error", ""), "%s: %s %s" % (what, status, answer))
        status, answer = call(a.port, "POST", "/api/runs", win)
        check(status == 400, "no name at all: %s %s" % (status, answer))
        check(a.everything() == before, "bad input changed the board")
        # The longest name is a name, in any script; markup in it is only text.
        for name in ["\u00e9" * 32, "<b>frank</b>&amp;"]:
            status, answer = a.submit(name, a.fresh())
            check(status == 201, "%r: %s %s" % (name, status, answer))
        names = [r["name"] for r in call(a.port, "GET", "/api/board?limit=100")[1]["runs"]]
        check("<b>frank</b>&amp;" in names and "\u00e9" * 32 in names, "names on the board: %r" % names)

    def paths_outside_the_api():
        for method, path, expected in [("GET", "/", 404), ("GET", "/etc/passwd", 404), ("GET", "/api/runs", 404),
                                       ("GET", "/api/runs/abc", 404), ("GET", "/api/runs/999999", 404),
                                       ("GET", "/api/runs/99999999999999999999999", 404),
                                       ("GET", "/api/runs/999999/replay", 404), ("PUT", "/api/runs", 404),
                                       ("GET", "/api/board/../../x", 404), ("DELETE", "/api/board", 404)]:
            status, answer = call(a.port, method, path)
            check(status == expected and isinstance(answer, dict) and answer.get("error"),
                  "%s %s: %s %s" % (method, path, status, answer))

    def board_pages():
        status, page = call(a.port, "GET", "/api/board?limit=2&offset=1")
        everyone = call(a.port, "GET", "/api/board?limit=100")[1]["runs"]
        check(status == 200 and page["runs"] == everyone[1:3], "page 2 of 2: %s" % page)
        times = [r["time"] for r in everyone]
        check(times == sorted(times) and [r["rank"] for r in everyone] == list(range(1, len(everyone) + 1)),
              "the board is not fastest first: %s" % everyone)
        check(len({r["name"] for r in everyone}) == len(everyone), "a player twice on the board")
        for query in ["limit=0", "limit=101", "offset=-1", "limit=x", "board=fast", "offset=1e3"]:
            status, answer = call(a.port, "GET", "/api/board?" + query)
            check(status == 400 and answer["error"], "%s: %s %s" % (query, status, answer))

    def operator_removes_a_run():
        run = state["win_id"]
        for headers in [{}, bearer("not-the-token-at-all"), bearer(a.keys["alice"])]:
            status, answer = call(a.port, "DELETE", "/api/runs/%d" % run, headers=headers)
            check(status == 403 and answer["error"], "removal with %s: %s %s" % (headers, status, answer))
        status, _ = call(a.port, "DELETE", "/api/runs/%d" % run, headers=bearer(TOKEN))
        check(status == 200, "removal with the token: %s" % status)
        check(call(a.port, "GET", "/api/runs/%d" % run)[0] == 404, "the removed run is still there")
        check(call(a.port, "DELETE", "/api/runs/%d" % run, headers=bearer(TOKEN))[0] == 404, "removed twice")
        # alice's other run is her best now.
        alice = [r for r in call(a.port, "GET", "/api/board?limit=100")[1]["runs"] if r["name"] == "alice"]
        check(len(alice) == 1 and alice[0]["id"] != run, "alice after the removal: %s" % alice)

    def rate_limit_per_address():
        b = Server(a.backend.url, "--limit", "submissions_per_minute=3")
        try:
            answers = [call(b.port, "POST", "/api/runs?name=gina", b"frame 1 jump\n")[0] for _ in range(4)]
            check(answers == [422, 422, 422, 429], "four submissions with three a minute: %s" % answers)
            status, answer = call(b.port, "POST", "/api/runs?name=gina", win)
            check(status == 429 and "wait a minute" in answer["error"], "the fifth: %s %s" % (status, answer))
            check(call(b.port, "GET", "/api/board")[0] == 200, "reading the board is not limited")
        finally:
            b.stop()

    def slow_client_is_dropped():
        b = Server(a.backend.url, "--limit", "read_timeout_seconds=1")
        try:
            slow = socket.create_connection(("127.0.0.1", b.port))
            slow.settimeout(60)
            slow.sendall(b"POST /api/runs?name=slow HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nfreq")
            # The others are served meanwhile.
            check(call(b.port, "GET", "/api/board")[0] == 200, "the board while a client is slow")
            answer = read_to_end(slow)
            slow.close()
            check(b"201" not in answer.split(b"\r\n")[0], "the slow client's run was taken: %r" % answer[:200])
            everyone = call(b.port, "GET", "/api/board?board=open&limit=100")[1]["runs"]
            check(not any(r["name"] == "slow" for r in everyone), "the slow client's run is on the board")
        finally:
            b.stop()

    def desktop_submit_keeps_name_and_key():
        config = work_dir("kwsubmit-")
        env = dict(os.environ, XDG_CONFIG_HOME=config)
        archive = "http://127.0.0.1:%d" % a.port
        first = os.path.join(config, "first.replay")
        with open(first, "wb") as f:
            f.write(a.fresh())
        p = subprocess.run([KWSUBMIT, "--archive", archive, "--name", "heidi", first], capture_output=True, env=env)
        check(p.returncode == 0 and b"rank" in p.stdout, "kwsubmit: %s %s" % (p.stdout, p.stderr))
        kept = os.path.join(config, "kwshooter", "archive.json")
        check(os.stat(kept).st_mode & 0o077 == 0, "the key file is readable by others")
        with open(first, "wb") as f:
            f.write(a.fresh())
        p = subprocess.run([KWSUBMIT, first], capture_output=True, env=env)  # name, key and archive kept
        check(p.returncode == 0 and b"rank" in p.stdout and b"is yours" not in p.stdout,
              "kwsubmit a second time: %s %s" % (p.stdout, p.stderr))
        p = subprocess.run([KWSUBMIT, first], capture_output=True, env=env)
        check(p.returncode == 1 and b"already in the archive" in p.stderr, "the same run again: %s" % p.stderr)
        shutil.rmtree(config)

    def a_port_in_use_is_refused():
        # A second kwruns on the archive's port, by mistake (another database,
        # another version): it must not share the port with the first.
        scratch = work_dir("second-")
        try:
            second = subprocess.Popen([KWRUNS, "--listen", "127.0.0.1:%d" % a.port, "--db",
                                       "sqlite:" + os.path.join(scratch, "second.sqlite")],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                out, err = second.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                second.kill()
                out, err = second.communicate()
                raise Failure("a second kwruns listens on the port in use: %s" % out.decode()[:300])
            check(second.returncode != 0 and ("cannot listen on 127.0.0.1:%d" % a.port).encode() in err,
                  "a second kwruns on the port in use: %s %s %s" % (second.returncode, out, err))
        finally:
            shutil.rmtree(scratch)

    cases = [(fn.__name__, fn) for fn in [
        accepts_the_winning_run, one_run_and_its_recording, duplicate_is_one_run, keys_guard_names,
        refuses_what_does_not_finish, tool_assisted_goes_to_the_open_board, malformed_scripts_in_kwsims_words,
        bad_input_is_refused, paths_outside_the_api, board_pages, operator_removes_a_run, rate_limit_per_address,
        slow_client_is_dropped, desktop_submit_keeps_name_and_key, a_port_in_use_is_refused]]
    try:
        run_cases(cases, sys.argv[2:])
    finally:
        err = a.close()
        if err.strip():
            print("kwruns said:\n" + err[-3000:])


if __name__ == "__main__":
    main()
