"""The archive's API against a real kwruns on loopback, on a real SQLite file or a
real PostgreSQL the test starts itself: python3 test_api.py sqlite|postgresql."""

import http.server
import json
import os
import pwd
import shutil
import socket
import subprocess
import sys
import threading
import urllib.parse

from harness import (KWRUNS, KWSIM, SOURCE, WIN, Backend, Failure, Server, bearer, call, check, completion_seconds,
                     distinct, frames_of, kwsim_final, raw_exchange, read_to_end, rescaled, run_cases, script,
                     work_dir)

KWSUBMIT = os.environ.get("KWSUBMIT", "kwsubmit")
TAS = os.path.join(SOURCE, "tests", "replays", "long", "win_1200fps.replay")
LIMITS = {"frames": 30000, "body_bytes": 1 << 20, "name_characters": 32, "submissions_per_minute": 10000}
TOKEN = "operator-token-for-the-tests-0123456789"


class Archive:
    def __init__(self, kind):
        self.backend = Backend(kind)
        self.token_file = os.path.join(self.backend.dir, "token")
        # Written as Notepad writes it: the line's end is no part of the token.
        with open(self.token_file, "w", newline="") as f:
            f.write(TOKEN + "\r\n")
        # No operator's token: no moderator, so the board ranks every run at once (the
        # moderator's own test is test_moderation.py).
        args = []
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

    def submit(self, name, body, headers=None, board=None, source=None):
        query = "name=" + urllib.parse.quote(name, safe="") + ("&board=" + board if board else "")
        return call(self.port, "POST", "/api/runs?" + query, body, headers, source=source)

    def fresh(self):
        """A run no one has submitted, that plays to the winning run's time."""
        self.next_variant += 1
        return distinct(self.next_variant)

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
        check((run["name"], run["rank"], run["board"]) == ("alice", 1, "main"), "run %s" % run)
        check(run["date"].endswith("Z") and len(run["date"]) == 20, "date %r" % run["date"])
        # Kept up to the frame that completes it: the frames after it are not the run's.
        check(run["frames"] == run["completion_frame"], "frames %s" % run)
        status, recording = call(a.port, "GET", "/api/runs/%d/replay" % state["win_id"])
        check(status == 200, "recording: %s" % status)
        _, final, _ = kwsim_final(recording)
        check(run["final"] + "\n" == final, "the stored recording plays otherwise than its final line")
        frames = sum(int(l.split()[1]) if l.startswith("repeat") else 1
                     for l in recording.decode().splitlines() if l.startswith(("frame", "repeat")))
        check(frames == run["completion_frame"], "%d frames kept, completed at %d" % (frames, run["completion_frame"]))

    def copies_are_one_run():
        before = a.everything()
        # The same run spelled otherwise, on a clock of another scale, with a byte-order
        # mark, or with what follows its completion changed, is the run already there.
        respelled = b"# again\n" + win.replace(b"repeat 6 1 right space",
                                                b"repeat 3 1 space  right\nrepeat 3 1 right space")
        copies = [("alice", win), ("bob", win), ("bob", respelled), ("bob", rescaled(2)), ("bob", rescaled(977)),
                  ("bob", b"\xef\xbb\xbf" + win), ("bob", win + b"repeat 4000 1 ctrl up\n")]
        for name, body in copies:
            status, answer = a.submit(name, body, bearer(a.keys["alice"]) if name == "alice" else None)
            check(status == 409 and answer["error"].endswith("as run %d" % state["win_id"]),
                  "%s: %s %s" % (name, status, answer))
        check(a.everything() == before, "a copy changed the board")
        # bob was not claimed by the refused copies: his first run claims him now.
        status, answer = a.submit("bob", a.fresh())
        check(status == 201 and "key" in answer, "bob after a refused copy: %s %s" % (status, answer))
        a.keys["bob"] = answer["key"]

    def what_follows_completion_is_not_kept():
        # Megabytes of frames after the completing one: verified to completion, kept to it.
        tail = b"frame 1 ctrl\nframe 1\n" * 40000
        body = a.fresh() + tail
        check(len(body) > 800000, "a tail of %d bytes" % len(body))
        status, answer = a.submit("bob", body, bearer(a.keys["bob"]))
        check(status == 201, "a run with a long tail: %s %s" % (status, answer))
        status, recording = call(a.port, "GET", "/api/runs/%d/replay" % answer["id"])
        check(status == 200 and len(recording) < 20000, "kept %d bytes of a %d-byte body" % (len(recording), len(body)))

    def keys_guard_names():
        before = a.everything()
        other = a.keys["bob"]
        wrong = [("no key", {}, 401, "this name is claimed; send its key as Authorization: Bearer KEY"),
                 ("another name's key", bearer(other), 403, "does not match"),
                 ("a key of the right form", bearer("A" * 43), 403, "does not match"),
                 ("a key that does not read", bearer("short"), 401, "does not read"),
                 ("not Bearer", {"Authorization": "Basic " + a.keys["alice"]}, 401, "does not read")]
        for what, headers, expected, says in wrong:
            status, answer = a.submit("alice", a.fresh(), headers)
            check(status == expected and says in answer["error"], "%s: %s %s" % (what, status, answer))
        check(a.everything() == before, "a refused key changed the board")
        # The scheme in any case, with spaces around the key, as HTTP allows.
        for scheme in ["Bearer ", "bearer ", "BEARER  "]:
            status, answer = a.submit("alice", a.fresh(), {"Authorization": scheme + a.keys["alice"] + " "})
            check(status == 201 and "key" not in answer, "alice with '%s': %s %s" % (scheme, status, answer))
        # The same time as her first run: ties go to the earlier, which stays her best,
        # and the later one is told the rank after it.
        status, page = call(a.port, "GET", "/api/board")
        check([(r["name"], r["id"]) for r in page["runs"]][0] == ("alice", state["win_id"]), "tie: %s" % page)
        status, answer = a.submit("carol", a.fresh())
        check(status == 201 and answer["rank"] == 3, "carol ties alice and bob, after them: %s %s" % (status, answer))
        a.keys["carol"] = answer["key"]

    def names_people_can_tell_apart():
        status, answer = a.submit("Ada", a.fresh())
        check(status == 201, "Ada: %s %s" % (status, answer))
        ada = answer["key"]
        before = a.everything()
        cases = [
            ("Cyrillic A", "\u0410da", 400, "mixes the Cyrillic and Latin scripts"),
            ("capitals", "ADA", 409, "too like 'Ada'"),
            ("fullwidth", "\uff21\uff44\uff41", 409, "too like 'Ada'"),
            ("no-break space after", "Ada\u00a0", 400, "U+00A0 NO-BREAK SPACE"),
            ("ideographic space before", "\u3000Ada", 400, "U+3000 IDEOGRAPHIC SPACE"),
            ("zero-width space inside", "A\u200bda", 400, "U+200B ZERO WIDTH SPACE"),
            ("left-to-right mark", "Ada\u200e", 400, "U+200E LEFT-TO-RIGHT MARK"),
            ("tag characters", "Ada\U000e0041\U000e0042", 400, "invisible"),
            ("Hangul filler", "\u3164", 400, "U+3164 HANGUL FILLER"),
            ("a lone zero-width space", "\u200b", 400, "invisible"),
            ("Braille blank", "\u2800\u2800", 400, "shows nothing"),
        ]
        for what, name, expected, says in cases:
            status, answer = a.submit(name, a.fresh())
            check(status == expected and says in answer.get("error", ""), "%s: %s %s" % (what, status, answer))
        check(a.everything() == before, "a refused name changed the board")
        # Compared in NFC: 'Adé' spelled with a combining accent is the same name, claimed.
        status, answer = a.submit("Ad\u00e9", a.fresh())
        check(status == 201, "Adé: %s %s" % (status, answer))
        status, answer = a.submit("Ade\u0301", a.fresh())
        check(status == 401 and "claimed" in answer["error"], "Adé in NFD: %s %s" % (status, answer))
        status, answer = a.submit("Ada", a.fresh(), bearer(ada))
        check(status == 201, "Ada with her key: %s %s" % (status, answer))

    def refuses_what_does_not_finish():
        before = a.everything()
        runs = [("dies", open(os.path.join(SOURCE, "tests", "replays", "critter_touch.replay"), "rb").read(),
                 "the player dies at frame"),
                ("falls", open(os.path.join(SOURCE, "tests", "replays", "fall.replay"), "rb").read(),
                 "the player dies at frame"),
                # 33 bytes asking 600,000 frames of a second each: decided at its second frame.
                ("a tiny costly recording", b"frequency 1\nrepeat 600000 1 ctrl\n", "the player dies at frame 2,"),
                ("never completes", b"".join(win.splitlines(True)[:100]), "without reaching Level Complete"),
                ("no frames", b"frequency 60\n# nothing\n", "no frames")]
        for what, body, says in runs:
            status, answer = a.submit("carol", body, bearer(a.keys["carol"]))
            check(status == 422 and says in answer["error"], "%s: %s %s" % (what, status, answer))
        check(a.everything() == before, "a refused run changed the board")

    def bounds_on_a_runs_work():
        frame_of_completion = call(a.port, "GET", "/api/runs/%d" % state["win_id"])[1]["completion_frame"]
        cases = [(["--limit", "frames=%d" % frame_of_completion], distinct(900), 201, None),
                 (["--limit", "frames=%d" % (frame_of_completion - 1)], distinct(901), 413,
                  "within %d frames" % (frame_of_completion - 1)),
                 (["--limit", "work=50000"], b"frequency 1000\nrepeat 600000 100 ctrl\n", 413,
                  "more than 50000 object-frames")]
        for args, body, expected, says in cases:
            b = Server(a.backend.url, *args)
            try:
                status, answer = call(b.port, "POST", "/api/runs?name=limits", body)
                check(status == expected and (says is None or says in answer["error"]),
                      "%s: %s %s" % (args, status, answer))
            finally:
                b.stop()

    def tool_assisted_goes_to_the_open_board():
        tas = open(TAS, "rb").read()
        status, answer = a.submit("dave", tas)
        check(status == 422 and "1/1000" in answer["error"] and "board=open" in answer["error"],
              "1,200 frames a second on the main board: %s %s" % (status, answer))
        # The completing frame too is held to the rule: a last frame of 0.3 s (the game stood still).
        completion = call(a.port, "GET", "/api/runs/%d" % state["win_id"])[1]["completion_frame"]
        frequency, frames = frames_of()
        frames = [(ticks * 10, keys) for ticks, keys in frames]
        frames[completion - 1] = (180, frames[completion - 1][1])  # 180 ticks at 600 a second
        status, answer = a.submit("dave", script(frequency * 10, frames))
        check(status == 422 and ("frame %d lasts 0.3 s" % completion) in answer["error"] and
              "stood still" in answer.get("player", "") and answer.get("open_board") is True,
              "a slow completing frame on the main board: %s %s" % (status, answer))
        # A frame of no time after the first (the first may take none: it lasts from the
        # player's first key to the next frame drawn).
        status, answer = a.submit("dave", b"frequency 60\nframe 1 right\nframe 0 right\n" +
                                  win[win.index(b"frequency 60\n") + 13:])
        check(status == 422 and "frame 2 lasts no time" in answer["error"], "a frame of no time: %s %s"
              % (status, answer))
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
                       b"frame ten\n", b"\x89PNG\r\n\x1a\n", b"frequency 0\n", b"frame 9223372036854775807\nframe 1\n",
                       b"\xef\xbb\xbf\xef\xbb\xbfframe 1\n"]:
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
            ("frames over the limit", "erin", b"frequency 60\nrepeat %d 1 ctrl\n" % (frames + 1), {}, 413, "frames"),
            ("no body", "erin", b"", {}, 400, "no recording"),
            ("a form", "erin", b"name=x", {"Content-Type": "application/x-www-form-urlencoded"}, 415, "text/plain"),
            ("a multipart form", "erin", b"--x\r\n\r\nframe 1\r\n--x--\r\n",
             {"Content-Type": "multipart/form-data; boundary=x"}, 415, "text/plain"),
            ("empty name", "", win, {}, 400, "name"),
            ("name too long", "x" * 33, win, {}, 400, "name"),
            ("bell in the name", "a\x07b", win, {}, 400, "control"),
            ("newline in the name", "a\nb", win, {}, 400, "control"),
            ("delete in the name", "a\x7fb", win, {}, 400, "control"),
            ("direction override", "a\u202eb", win, {}, 400, "control"),
            ("space at the end", "erin ", win, {}, 400, "start or end"),
            ("board of no kind", "erin", win, {}, 400, "board"),
            ("not UTF-8", None, win, {}, 400, "UTF-8"),
            ("a query that does not decode", None, win, {}, 400, "query"),
        ]
        for what, name, body, headers, expected, says in cases:
            if what == "not UTF-8":
                path = "/api/runs?name=%FF%FE"
            elif what == "a query that does not decode":
                path = "/api/runs?name=%G1"
            elif what == "board of no kind":
                path = "/api/runs?name=erin&board=fast"
            else:
                path = "/api/runs?name=" + urllib.parse.quote(name, safe="")
            status, answer = call(a.port, "POST", path, body, headers)
            check(status == expected and says in answer.get("error", ""), "%s: %s %s" % (what, status, answer))
        status, answer = call(a.port, "POST", "/api/runs", win)
        check(status == 400, "no name at all: %s %s" % (status, answer))
        # A body over the limit is refused from its Content-Length, before a byte of it is read.
        answer = raw_exchange(a.port, b"POST /api/runs?name=erin HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                                      b"Content-Length: %d\r\n\r\n" % (LIMITS["body_bytes"] + 1))
        check(answer.startswith(b"HTTP/1.1 413") and b"bytes" in answer, "body over the limit: %r" % answer[:300])
        check(a.everything() == before, "bad input changed the board")
        # The longest name is a name, in any script; markup in it is only text.
        for name in ["\u00e9" * 32, "<b>frank</b>&amp;"]:
            status, answer = a.submit(name, a.fresh())
            check(status == 201, "%r: %s %s" % (name, status, answer))
        names = [r["name"] for r in call(a.port, "GET", "/api/board?limit=100")[1]["runs"]]
        check("<b>frank</b>&amp;" in names and "\u00e9" * 32 in names, "names on the board: %r" % names)

    def paths_outside_the_api():
        for method, path, expected in [("GET", "/", 404), ("GET", "/etc/passwd", 404), ("GET", "/api/runs", 405),
                                       ("GET", "/api/runs/abc", 404), ("GET", "/api/runs/999999", 404),
                                       ("GET", "/api/runs/99999999999999999999999", 404),
                                       ("GET", "/api/runs/999999/replay", 404), ("PUT", "/api/runs", 405),
                                       ("GET", "/api/board/../../x", 404), ("DELETE", "/api/board", 405),
                                       ("POST", "/api/runs/1", 405),
                                       # one part a path: a run's replay is nothing to approve
                                       ("POST", "/api/runs/1/approve/replay", 404),
                                       ("POST", "/api/runs/1/reject/replay", 404)]:
            status, answer = call(a.port, method, path)
            check(status == expected and isinstance(answer, dict) and answer.get("error"),
                  "%s %s: %s %s" % (method, path, status, answer))

    def board_pages():
        everyone = call(a.port, "GET", "/api/board?limit=100")[1]["runs"]
        check(len(everyone) >= 6, "too few players for pages: %d" % len(everyone))
        status, page = call(a.port, "GET", "/api/board?limit=2&offset=1")
        check(status == 200 and page["runs"] == everyone[1:3], "offset 1: %s" % page)
        times = [r["time"] for r in everyone]
        check(times == sorted(times) and [r["rank"] for r in everyone] == list(range(1, len(everyone) + 1)),
              "the board is not fastest first: %s" % everyone)
        check(len({r["name"] for r in everyone}) == len(everyone), "a player twice on the board")
        # Page by page by the last entry seen, forward to the end, then back: the same
        # entries with the same ranks as one page of them all.
        pages, page = [], call(a.port, "GET", "/api/board?limit=2")[1]
        while True:
            pages.append(page)
            if "next" not in page:
                break
            page = call(a.port, "GET", "/api/board?limit=2&after=" + page["next"])[1]
        check([r for p in pages for r in p["runs"]] == everyone, "forward pages: %s" % pages)
        check("previous" not in pages[0] and all("previous" in p for p in pages[1:]), "previous fields: %s" % pages)
        back = call(a.port, "GET", "/api/board?limit=2&before=" + pages[-1]["previous"])[1]
        check(back["runs"] == pages[-2]["runs"] and back["offset"] == pages[-2]["offset"], "a page back: %s" % back)
        for query in ["limit=0", "limit=101", "offset=-1", "limit=x", "board=fast", "offset=1e3", "offset=1001",
                      "after=1.2", "after=x.y.z", "after=1.2.3&before=1.2.3", "after=1.2.3&offset=4", "before=0.0.0"]:
            status, answer = call(a.port, "GET", "/api/board?" + query)
            check(status == 400 and answer["error"], "%s: %s %s" % (query, status, answer))

    def operator_removes_a_run():
        run = state["win_id"]
        status, answer = call(a.port, "DELETE", "/api/runs/%d" % run, headers=bearer(TOKEN))
        check(status == 403 and "--admin-token-file" in answer["error"], "removal without a token: %s" % answer)
        # The operator's server (the same database): the token read from a file with Windows line ends.
        operator = Server(a.backend.url, "--admin-token-file", a.token_file)
        try:
            for headers in [{}, bearer("not-the-token-at-all"), bearer(a.keys["alice"]), bearer(TOKEN + "x")]:
                status, answer = call(operator.port, "DELETE", "/api/runs/%d" % run, headers=headers)
                check(status in (400, 403) and answer["error"], "removal with %s: %s %s" % (headers, status, answer))
            status, _ = call(operator.port, "DELETE", "/api/runs/%d" % run, headers={"Authorization": "bearer " + TOKEN})
            check(status == 200, "removal with the token: %s" % status)
            check(call(a.port, "GET", "/api/runs/%d" % run)[0] == 404, "the removed run is still there")
            check(call(operator.port, "DELETE", "/api/runs/%d" % run, headers=bearer(TOKEN))[0] == 404, "removed twice")
            # A number no run can have is named as the path gives it, by every operator's route.
            huge = "99999999999999999999999"
            for method, path, body in [("DELETE", "", None), ("POST", "/approve", None),
                                       ("POST", "/reject", b"Frames held apart.")]:
                status, answer = call(operator.port, method, "/api/runs/" + huge + path, body, headers=bearer(TOKEN))
                check(status == 404 and answer["error"] == "there is no run %s in the archive" % huge,
                      "%s run %s%s: %s %s" % (method, huge, path, status, answer))
        finally:
            operator.stop()
        # alice's other run is her best now.
        alice = [r for r in call(a.port, "GET", "/api/board?limit=100")[1]["runs"] if r["name"] == "alice"]
        check(len(alice) == 1 and alice[0]["id"] != run, "alice after the removal: %s" % alice)

    def rate_limit_per_address():
        b = Server(a.backend.url, "--limit", "submissions_per_minute=3")
        try:
            # A client's own X-Real-IP is no other address: without --trust-proxy it is ignored.
            answers = [call(b.port, "POST", "/api/runs?name=gina", b"frame 1 jump\n",
                            {"X-Real-IP": "10.0.0.%d" % i})[0] for i in range(4)]
            check(answers == [422, 422, 422, 429], "four submissions with three a minute: %s" % answers)
            status, answer = call(b.port, "POST", "/api/runs?name=gina", win)
            check(status == 429 and "wait a minute" in answer["error"], "the fifth: %s %s" % (status, answer))
            check(call(b.port, "GET", "/api/board")[0] == 200, "reading the board is not limited")
            # Another address has its own minute.
            status, _ = call(b.port, "POST", "/api/runs?name=gina", b"frame 1 jump\n", source="127.0.0.9")
            check(status == 422, "another address: %s" % status)
        finally:
            b.stop()
        b = Server(a.backend.url, "--limit", "submissions_per_minute=1", "--trust-proxy")
        try:
            answers = [call(b.port, "POST", "/api/runs?name=gina", b"frame 1 jump\n",
                            {"X-Real-IP": ip})[0] for ip in ["10.0.0.1", "10.0.0.2", "10.0.0.1"]]
            check(answers == [422, 422, 429], "behind a proxy, by X-Real-IP: %s" % answers)
        finally:
            b.stop()

    def slow_client_is_dropped():
        b = Server(a.backend.url, "--limit", "request_seconds=1")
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

    def http_as_clients_send_it():
        # Two requests in one write (pipelining): both answered, in order.
        answer = raw_exchange(a.port, b"GET /api/board?limit=1 HTTP/1.1\r\nHost: x\r\n\r\n"
                                      b"GET /api/runs/999999 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        check(answer.count(b"HTTP/1.1 ") == 2 and answer.index(b"HTTP/1.1 200") < answer.index(b"HTTP/1.1 404"),
              "pipelined requests: %r" % answer[:400])
        # curl's way with a body: Expect: 100-continue, then the body once the server says so.
        run = a.fresh()
        head = (b"POST /api/runs?name=ivan HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                b"Content-Length: %d\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n" % len(run))
        s = socket.create_connection(("127.0.0.1", a.port))
        s.settimeout(30)
        s.sendall(head)
        first = s.recv(100)
        check(first.startswith(b"HTTP/1.1 100 Continue"), "no 100 Continue: %r" % first)
        s.sendall(run)
        answer = read_to_end(s)
        s.close()
        check(b"HTTP/1.1 201" in answer, "the body after 100 Continue: %r" % answer[:300])
        # A body without its length, headers over the limit, a request that is not HTTP.
        for what, request, expected in [
                ("chunked", b"POST /api/runs?name=erin HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                            b"5\r\nframe\r\n0\r\n\r\n", b"HTTP/1.1 411"),
                ("headers over 8 KiB", b"GET /api/board HTTP/1.1\r\nHost: x\r\n" +
                 b"".join(b"X-Filler-%d: %s\r\n" % (i, b"y" * 100) for i in range(100)) + b"\r\n", b"HTTP/1.1 431"),
                ("not HTTP", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + b"\x00" * 64 + b"\r\n\r\n",
                 b"HTTP/1.1 400")]:
            answer = raw_exchange(a.port, request)
            check(answer.startswith(expected) and b'"error"' in answer, "%s: %r" % (what, answer[:300]))

    def connections_per_address():
        def open_connections(port, source, count):
            held = []
            for _ in range(count):
                s = socket.socket()
                s.bind((source, 0))
                s.connect(("127.0.0.1", port))
                held.append(s)
            return held

        # Sixteen open from one address; the seventeenth is told so at once, and closed.
        held = open_connections(a.port, "127.0.0.50", 16)
        try:
            extra = open_connections(a.port, "127.0.0.50", 1)[0]
            extra.settimeout(30)
            answer = read_to_end(extra)
            extra.close()
            check(answer.startswith(b"HTTP/1.1 429") and b"16 connections open" in answer,
                  "the seventeenth connection: %r" % answer[:300])
            check(call(a.port, "GET", "/api/board", source="127.0.0.51")[0] == 200, "another address meanwhile")
        finally:
            for s in held:
                s.close()
        # A proxy on this machine carries many clients: its connections count only in all.
        b = Server(a.backend.url, "--trust-proxy")
        try:
            held = open_connections(b.port, "127.0.0.1", 20)
            try:
                check(call(b.port, "GET", "/api/board")[0] == 200, "the proxy's twenty-first connection")
            finally:
                for s in held:
                    s.close()
        finally:
            b.stop()

    def desktop_submit_keeps_name_and_key():
        config = work_dir("kwsubmit-")
        other = work_dir("kwsubmit-elsewhere-")

        sent = []

        def kwsubmit(args, home=config, body=None, wrapper=()):
            run_file = os.path.join(config, "run.replay")
            sent.append(body or a.fresh())
            with open(run_file, "wb") as f:
                f.write(sent[-1])
            env = dict(os.environ, XDG_CONFIG_HOME=home)
            if wrapper:  # the sanitizers' leak check cannot run under strace's ptrace
                env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
            return subprocess.run(list(wrapper) + [KWSUBMIT] + args + [run_file], capture_output=True, env=env)

        archive = "http://127.0.0.1:%d" % a.port
        p = kwsubmit(["--archive", archive, "--name", "heidi"])
        check(p.returncode == 0 and b"rank" in p.stdout, "kwsubmit: %s %s" % (p.stdout, p.stderr))
        kept = os.path.join(config, "kwshooter", "archive.json")
        check(os.stat(kept).st_mode & 0o077 == 0, "the key file is readable by others")
        p = kwsubmit([])  # name, key and archive kept
        check(p.returncode == 0 and b"rank" in p.stdout and b"is yours" not in p.stdout,
              "kwsubmit a second time: %s %s" % (p.stdout, p.stderr))
        key = json.load(open(kept))["keys"][archive]["heidi"]

        # From another machine: the name needs its key, which --key gives and keeps.
        p = kwsubmit(["--archive", archive, "--name", "heidi"], other)
        check(p.returncode == 1 and b"this name is claimed" in p.stderr and b"--key" in p.stderr,
              "heidi elsewhere without her key: %s" % p.stderr)
        p = kwsubmit(["--archive", archive, "--name", "heidi", "--key", key], other)
        check(p.returncode == 0 and b"rank" in p.stdout, "heidi elsewhere with --key: %s %s" % (p.stdout, p.stderr))
        p = kwsubmit([], other)
        check(p.returncode == 0, "heidi elsewhere, the key kept: %s" % p.stderr)
        taken = sent[-1]

        # A new key is on the disk before it takes the old file's place: synced, then renamed
        # (a power cut between the two would otherwise lose it).
        trace = os.path.join(config, "trace")
        p = kwsubmit(["--name", "hank", "--archive", archive], wrapper=["strace", "-f", "-y", "-o", trace, "-e",
                                                                       "trace=fsync,fdatasync,rename,renameat,renameat2"])
        calls = open(trace).read().splitlines()
        synced = [i for i, c in enumerate(calls) if "fsync(" in c and "archive.json.new>" in c]
        renamed = [i for i, c in enumerate(calls) if "rename" in c and "archive.json.new" in c]
        check(p.returncode == 0 and synced and renamed and synced[0] < renamed[0],
              "the key's file is not synced before its rename: %s %s" % (p.stderr, calls))

        # A configuration that does not read (a trailing comma) is never written over.
        broken = b'{"archive": "%s", "name": "heidi", "keys": {},}\n' % archive.encode()
        with open(kept, "wb") as f:
            f.write(broken)
        p = kwsubmit(["--name", "ivy", "--archive", archive])
        check(p.returncode == 0 and b"does not read" in p.stderr and b"kept as" in p.stderr,
              "a configuration that does not read: %s %s" % (p.stdout, p.stderr))
        asides = [f for f in os.listdir(os.path.dirname(kept)) if f.startswith("archive.json.unreadable-")]
        check(len(asides) == 1 and open(os.path.join(os.path.dirname(kept), asides[0]), "rb").read() == broken,
              "the file that did not read is not kept as it was: %s" % asides)
        check("ivy" in json.load(open(kept))["keys"][archive], "the new name's key is not kept")

        # A configuration folder it cannot write: the key is shown, and the exit says it failed.
        p = kwsubmit(["--name", "judy", "--archive", archive], "/dev/null/kwsubmit")
        check(p.returncode == 1 and b"is yours, and its key is " in p.stderr and b"--key" in p.stderr,
              "a folder it cannot write: %s %s" % (p.returncode, p.stderr))
        shown = p.stderr.split(b"its key is ")[1].split()[0].decode()
        check(len(shown) == 43 and kwsubmit(["--name", "judy", "--archive", archive, "--key", shown], other)
              .returncode == 0, "the key shown does not submit: %r" % shown)

        # An archive that does not answer, in words.
        p = kwsubmit(["--archive", "http://127.0.0.1:1", "--name", "heidi"])
        check(p.returncode == 1 and b"cannot reach the archive at http://127.0.0.1:1: the connection was refused"
              in p.stderr, "a dead archive: %s" % p.stderr)
        p = kwsubmit([], other, taken)
        check(p.returncode == 1 and b"already in the archive" in p.stderr, "the same run again: %s" % p.stderr)

        # --fetch: a run of the archive written to a file as its recording, a ghost that
        # kwsim races (against itself: level at the end); best is the main board's first.
        ghost = os.path.join(config, "ghost.replay")
        first = call(a.port, "GET", "/api/board")[1]["runs"][0]["id"]
        for which in ("best", str(first)):
            p = subprocess.run([KWSUBMIT, "--archive", archive + "/", "--fetch", which, ghost], capture_output=True)
            check(p.returncode == 0 and open(ghost, "rb").read() == call(a.port, "GET", "/api/runs/%d/replay" % first)[1],
                  "--fetch %s: %s %s" % (which, p.stdout, p.stderr))
        raced = subprocess.run([KWSIM, "--ghost", ghost, ghost], capture_output=True, text=True)
        check(raced.returncode == 0 and raced.stdout.splitlines()[-1].endswith(" 0.000000"),
              "kwsim does not race the fetched run: %s %s" % (raced.stdout[-200:], raced.stderr))
        for which, says, status in (("999999", b"no run 999999: the archive answered 404: there is no run 999999", 1),
                                    ("7x", b"--fetch takes a run's number or best, not '7x'", 2)):
            p = subprocess.run([KWSUBMIT, "--archive", archive, "--fetch", which, ghost], capture_output=True)
            check(p.returncode == status and says in p.stderr, "--fetch %s: %s %s" % (which, p.returncode, p.stderr))

        # A look-alike archive whose answers have another shape: refused in words (exit 1),
        # never an end by an uncaught exception or a read of a field that is not there.
        answers = {}

        class LookAlike(http.server.BaseHTTPRequestHandler):
            def answer(self):
                length = int(self.headers.get("Content-Length", 0))
                if length:
                    self.rfile.read(length)
                status, body = answers[self.command]
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_GET = do_POST = answer

            def log_message(self, *args):
                pass

        look_alike = http.server.ThreadingHTTPServer(("127.0.0.1", 0), LookAlike)
        threading.Thread(target=look_alike.serve_forever, daemon=True).start()
        lookalike = "http://127.0.0.1:%d" % look_alike.server_address[1]
        try:
            for method, status, body, args in (
                    ("GET", 200, b'{"runs": [{"id": "7"}]}', ["--fetch", "best"]),
                    ("GET", 200, b'{"error": "no board here"}', ["--fetch", "best"]),
                    ("GET", 200, b'[1, 2]', ["--fetch", "best"]),
                    ("POST", 201, b'"a run"', ["--name", "mallory"]),
                    ("POST", 201, b'{"id": "7", "time": "fast"}', ["--name", "mallory"]),
                    ("POST", 201, b'{"id": 7, "time": 1.5, "moderation": {"note": 5}}', ["--name", "mallory"])):
                answers.clear()
                answers[method] = (status, body)
                answers.setdefault("GET", (404, b'{"error": "none"}'))
                p = kwsubmit(["--archive", lookalike] + args, other)
                check(p.returncode == 1 and p.stderr.startswith(b"kwsubmit: ") and b"terminate" not in p.stderr,
                      "an answer %s to %s: %s %s" % (body, method, p.returncode, p.stderr))
        finally:
            look_alike.shutdown()
            look_alike.server_close()
        shutil.rmtree(config)
        shutil.rmtree(other)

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

    def an_outside_reader_holds_nothing():
        if kind != "sqlite":
            return
        # A reader outside the server (a back-up, sqlite3 at a prompt) holding a read
        # transaction: with SQLite's write-ahead log the server reads and writes past it, where
        # a rollback journal would hold every write for the 10 s busy timeout, then fail it.
        import sqlite3
        outside = sqlite3.connect(a.backend.url[len("sqlite:"):], isolation_level=None)
        try:
            outside.execute("BEGIN")
            outside.execute("SELECT COUNT(*) FROM runs").fetchall()
            status, answer = a.submit("kim", a.fresh())
            check(status == 201, "a run while an outside reader reads: %s %s" % (status, answer))
            check(call(a.port, "GET", "/api/board")[0] == 200, "the board while an outside reader reads")
        finally:
            outside.execute("ROLLBACK")
            outside.close()

    def a_database_it_cannot_write_is_refused_at_start():
        if kind != "sqlite" or os.geteuid() != 0:
            print("     (a read-only SQLite file: on SQLite, as root, where the test can run kwruns as nobody)")
            return
        scratch = work_dir("readonly-")
        try:
            path = os.path.join(scratch, "archive.sqlite")
            shutil.copy(a.backend.url[len("sqlite:"):], path)
            os.chmod(scratch, 0o755)
            os.chmod(path, 0o644)  # root's file: nobody reads it and cannot write it
            nobody = pwd.getpwnam("nobody")
            p = subprocess.run(["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                                "--clear-groups", KWRUNS, "--listen", "127.0.0.1:0", "--db", "sqlite:" + path],
                               capture_output=True, timeout=60)
            check(p.returncode == 2 and b"cannot be written" in p.stderr and b"listening" not in p.stdout,
                  "a read-only SQLite file: %s %s %s" % (p.returncode, p.stdout, p.stderr))
        finally:
            shutil.rmtree(scratch)

    cases = [(fn.__name__, fn) for fn in [
        accepts_the_winning_run, one_run_and_its_recording, copies_are_one_run, what_follows_completion_is_not_kept,
        keys_guard_names, names_people_can_tell_apart, refuses_what_does_not_finish, bounds_on_a_runs_work,
        tool_assisted_goes_to_the_open_board, malformed_scripts_in_kwsims_words, bad_input_is_refused,
        paths_outside_the_api, board_pages, operator_removes_a_run, rate_limit_per_address, slow_client_is_dropped,
        http_as_clients_send_it, connections_per_address, desktop_submit_keeps_name_and_key, a_port_in_use_is_refused,
        an_outside_reader_holds_nothing, a_database_it_cannot_write_is_refused_at_start]]
    try:
        run_cases(cases, sys.argv[2:])
    finally:
        err = a.close()
        if err.strip():
            print("kwruns said:\n" + err[-3000:])


if __name__ == "__main__":
    main()
