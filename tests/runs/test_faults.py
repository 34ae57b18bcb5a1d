"""Faults while runs stream in: python3 test_faults.py CASE [BACKEND].
  kill sqlite|postgresql   kwruns killed (SIGKILL, by its id) mid-stream and started again
  postgres_restart         PostgreSQL stopped and started mid-stream under one kwruns
  two_servers              two kwruns on one PostgreSQL taking runs at once
  burst                    many connections at once while kwruns does not run
  ends_with_its_test       a test killed mid-way leaves no kwruns or PostgreSQL running
Each stream ends by checking that every acknowledged run is on the board once."""

import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

from harness import Backend, Failure, Server, bearer, call, check, distinct, read_to_end

LIMITS = ["--limit", "submissions_per_minute=100000"]


class Stream:
    """Threads that submit fresh runs, each under a name of its own, to whichever server
    `ports()` names, until told to stop or `total` have had an answer. Keeps what was acknowledged."""

    def __init__(self, ports, threads=4, total=400, first_variant=10, names=None):
        self.ports, self.total = ports, total
        self.lock = threading.Lock()
        self.tried = 0
        self.answered = 0
        self.acked = {}        # run id -> (name, variant)
        self.statuses = []     # every answer's status (None: no answer)
        self.stopping = False
        self.first_variant = first_variant
        self.names = names     # a function of the attempt's number, or None: a name for each
        self.keys = {}
        self.sources = threading.local()
        self.count = 0
        self.threads = [threading.Thread(target=self._submit, daemon=True) for _ in range(threads)]
        for t in self.threads:
            t.start()

    def source(self):
        if not hasattr(self.sources, "address"):
            with self.lock:
                self.count += 1
                self.sources.address = "127.0.0.%d" % (1 + self.count)
        return self.sources.address

    # The stream ends once `total` submissions have had an answer: one refused while the server
    # is down does not count, so a server slow to come back (a loaded machine, a sanitizer
    # build) cannot use the stream up before it is back. Each try is a new recording: one whose
    # answer was lost may have been stored.
    def _submit(self):
        while True:
            with self.lock:
                if self.stopping or self.answered >= self.total:
                    return
                n = self.tried
                self.tried += 1
            ports = self.ports()
            port = ports[n % len(ports)]
            name = self.names(n) if self.names else "stream-%d" % n
            with self.lock:
                key = self.keys.get(name)
            try:
                # Each thread from an address of its own: an address has one run in verification at a time.
                status, answer = call(port, "POST", "/api/runs?name=" + name, distinct(self.first_variant + n),
                                      bearer(key) if key else None, timeout=30, source=self.source())
            except OSError:
                status, answer = None, None
            with self.lock:
                self.statuses.append(status)
                if status is not None:
                    self.answered += 1
                if status == 201:
                    self.acked[answer["id"]] = (name, self.first_variant + n)
                    if "key" in answer:
                        self.keys[name] = answer["key"]
                elif status not in (None, 503) and not (self.names and status == 401):
                    self.stopping = True
                    self.unexpected = (status, answer)
            if status is None:
                time.sleep(0.01)  # the server is down: no spinning while it comes back

    def wait_for(self, what, condition, timeout=120):
        deadline = time.monotonic() + timeout
        while not condition():
            check(time.monotonic() < deadline, "the stream never reached: " + what)
            check(not getattr(self, "unexpected", None), "unexpected answer %s" % (getattr(self, "unexpected", None),))
            time.sleep(0.01)

    def finish(self):
        for t in self.threads:
            t.join()
        check(not getattr(self, "unexpected", None), "unexpected answer %s" % (getattr(self, "unexpected", None),))


def stop_all(servers, backend):
    """Stops the servers that were started, and removes the database, whatever failed."""
    try:
        for server in servers:
            if server and server.process.poll() is None:
                server.stop()
    finally:
        backend.close()


def whole_board(port, board="open"):
    runs, offset = [], 0
    while True:
        status, page = call(port, "GET", "/api/board?board=%s&limit=100&offset=%d" % (board, offset))
        check(status == 200, "board: %s %s" % (status, page))
        runs += page["runs"]
        offset += 100
        if offset >= page["total"]:
            check(len(runs) == page["total"], "the board says %d players and lists %d" % (page["total"], len(runs)))
            return runs


def every_acknowledged_run_once(port, stream):
    runs = whole_board(port)
    ids = [r["id"] for r in runs]
    check(len(ids) == len(set(ids)), "a run twice on the board")
    names = [r["name"] for r in runs]
    check(len(names) == len(set(names)), "a player twice on the board")
    if not stream.names:  # a name for each run: each is its name's best
        missing = set(stream.acked) - set(ids)
        check(not missing, "acknowledged runs lost from the board: %s" % sorted(missing)[:20])
    for run_id, (name, _) in stream.acked.items():
        status, run = call(port, "GET", "/api/runs/%d" % run_id)
        check(status == 200 and run["name"] == name, "acknowledged run %d: %s %s" % (run_id, status, run))
    # And none stored twice: each acknowledged recording again is a duplicate of its own run.
    for run_id, (name, k) in list(stream.acked.items())[:40]:
        key = bearer(stream.keys.get(name, "x" * 43))
        status, answer = call(port, "POST", "/api/runs?name=" + name, distinct(k, 3), key)
        check(status == 409 and answer["error"].endswith("as run %d" % run_id),
              "run %d again: %s %s" % (run_id, status, answer))
    return runs


def kill(kind):
    backend = Backend(kind)
    server = None
    try:
        server = Server(backend.url, *LIMITS)
        stream = Stream(lambda: [server.port], total=300)
        stream.wait_for("30 acknowledged runs", lambda: len(stream.acked) >= 30)
        server.kill()
        before = len(stream.acked)
        stream.wait_for("a refused connection", lambda: None in stream.statuses)
        server.start()
        stream.wait_for("acknowledged runs after the restart", lambda: len(stream.acked) >= before + 30)
        stream.finish()
        runs = every_acknowledged_run_once(server.port, stream)
        print("%d acknowledged, %d on the board, %d unanswered while down, none lost"
              % (len(stream.acked), len(runs), stream.statuses.count(None)))
    finally:
        stop_all([server], backend)


def postgres_restart():
    backend = Backend("postgresql")
    server = None
    try:
        server = Server(backend.url, *LIMITS)
        stream = Stream(lambda: [server.port], total=100000)
        stream.wait_for("20 acknowledged runs", lambda: len(stream.acked) >= 20)
        backend.pg.stop()
        down_at = len(stream.statuses)
        stream.wait_for("five answers of 503", lambda: stream.statuses[down_at:].count(503) >= 5)
        status, answer = call(server.port, "GET", "/api/board")
        check(status == 503 and "try again" in answer["error"],
              "the board while PostgreSQL is down: %s %s" % (status, answer))
        acked_while_down = len(stream.acked)
        backend.pg.start()
        stream.wait_for("20 acknowledged runs after PostgreSQL is back",
                        lambda: len(stream.acked) >= acked_while_down + 20)
        with stream.lock:
            stream.stopping = True
        stream.finish()
        check(server.process.poll() is None, "kwruns stopped")
        runs = every_acknowledged_run_once(server.port, stream)
        print("%d acknowledged, %d answered 503 while PostgreSQL was down, %d on the board, none lost"
              % (len(stream.acked), stream.statuses.count(503), len(runs)))
        said = server.stop()
        # The outage is logged as a change of state, once each way, not a line a request.
        check(said.count("the database is unavailable") == 1 and said.count("the database is back") == 1,
              "the log of the outage: %s" % said[-3000:])
        check(len(said.splitlines()) < 20, "%d lines logged for one outage" % len(said.splitlines()))
    finally:
        stop_all([server], backend)


def two_servers():
    backend = Backend("postgresql")
    a = b = None
    try:
        a = Server(backend.url, *LIMITS)
        b = Server(backend.url, *LIMITS)
        # Eight names for 300 runs: the same name claimed and improved through both servers at once.
        stream = Stream(lambda: [a.port, b.port], threads=6, total=300, names=lambda n: "pair-%d" % (n % 8))
        stream.finish()
        check(len(stream.acked) > 200, "only %d of 300 runs acknowledged" % len(stream.acked))
        board_a, board_b = whole_board(a.port), whole_board(b.port)
        check(board_a == board_b, "the two servers show two boards")
        check(len(board_a) == 8, "%d players on the board, not 8" % len(board_a))
        # Every run ties at the same time: each player's best is the first of theirs.
        for entry in board_a:
            first = min(i for i, (name, _) in stream.acked.items() if name == entry["name"])
            check(entry["id"] == first, "%s: best %d, their first run %d" % (entry["name"], entry["id"], first))
        first = "/api/runs/%d" % board_a[0]["id"]
        check(call(a.port, "GET", first) == call(b.port, "GET", first), "one run, two answers")
        every_acknowledged_run_once(b.port, stream)
        print("%d acknowledged through two servers; one board of %d players" % (len(stream.acked), len(board_a)))
    finally:
        stop_all([a, b], backend)


BURST = 64


def burst():
    """BURST connections made while kwruns is stopped (SIGSTOP), as a loaded machine
    can keep its accepting thread from running: the kernel must queue every one of
    them, and each must get its answer once kwruns runs again."""
    backend = Backend("sqlite")
    server = None
    sockets = []
    try:
        server = Server(backend.url, *LIMITS)
        os.kill(server.pid, signal.SIGSTOP)
        try:
            for n in range(BURST):
                s = socket.socket()
                s.bind(("127.0.0.%d" % (2 + n), 0))  # one connection an address: under its cap
                s.setblocking(False)
                s.connect_ex(("127.0.0.1", server.port))
                sockets.append(s)
            # A connection is queued once its handshake is done; one the queue has no
            # room for keeps trying (its SYN dropped), so give those a bounded while.
            waiting = set(sockets)
            deadline = time.monotonic() + 10
            while waiting and time.monotonic() < deadline:
                _, done, _ = select.select([], list(waiting), [], 0.5)
                for s in done:
                    check(s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0, "a connection was refused")
                    waiting.discard(s)
            check(not waiting, "%d of %d connections were not queued while kwruns did not run"
                  % (len(waiting), BURST))
            # Each request waits in its connection until kwruns reads it.
            for s in sockets:
                s.setblocking(True)
                s.sendall(b"GET /api/board?limit=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        finally:
            os.kill(server.pid, signal.SIGCONT)
        answered = 0
        for s in sockets:
            s.settimeout(60)
            answer = read_to_end(s)
            check(answer.startswith(b"HTTP/1.1 200"), "an answer in the burst: %r" % answer[:200])
            answered += 1
        print("%d connections made while kwruns was stopped: %d answered" % (BURST, answered))
    finally:
        for s in sockets:
            s.close()
        stop_all([server] if server else [], backend)


def ends_with_its_test():
    """A test killed where it stands (as ctest's timeout kills one) leaves no server behind:
    its PostgreSQL and its kwruns end with it."""
    child = subprocess.Popen([sys.executable, "-c", (
        "import sys, time; sys.path.insert(0, %r); import harness\n"
        "b = harness.Backend('postgresql'); s = harness.Server(b.url)\n"
        "print(s.pid, b.pg.server.pid, b.dir, b.pg.root, flush=True); time.sleep(600)") % os.path.dirname(
        os.path.abspath(__file__))], stdout=subprocess.PIPE, text=True)
    kwruns, postgres, *folders = child.stdout.readline().split()
    try:
        os.kill(child.pid, signal.SIGKILL)
        child.wait()
        deadline = time.monotonic() + 60
        alive = lambda pid: os.path.exists("/proc/%s" % pid) and open("/proc/%s/stat" % pid).read().split()[2] != "Z"
        while alive(kwruns) or alive(postgres):
            check(time.monotonic() < deadline, "still running after their test was killed: %s"
                  % [p for p in (kwruns, postgres) if alive(p)])
            time.sleep(0.05)
        print("killed mid-test: its kwruns (%s) and its PostgreSQL (%s) ended with it" % (kwruns, postgres))
    finally:
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
        child.stdout.close()


if __name__ == "__main__":
    case = sys.argv[1]
    try:
        {"kill": lambda: kill(sys.argv[2]), "postgres_restart": postgres_restart, "two_servers": two_servers,
         "burst": burst, "ends_with_its_test": ends_with_its_test}[case]()
    except Failure as e:
        print("FAIL %s: %s" % (case, e))
        sys.exit(1)
