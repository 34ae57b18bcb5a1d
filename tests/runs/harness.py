"""What the run archive's tests share: a kwruns started on loopback, a
PostgreSQL started in a temporary folder on its own socket, HTTP calls, and
and runs of their own made from the winning recording."""

import http.client
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SOURCE = os.environ.get("SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
KWRUNS = os.environ.get("KWRUNS", "kwruns")
KWSIM = os.environ.get("KWSIM", "kwsim")
WIN = os.path.join(SOURCE, "tests", "replays", "win.replay")
# The test's temporary folders go here (the build tree), removed at the end.
WORK = os.environ.get("WORK") or tempfile.gettempdir()


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def work_dir(prefix):
    os.makedirs(WORK, exist_ok=True)
    return tempfile.mkdtemp(prefix=prefix, dir=WORK)


def read_steps(path):
    """(frequency, [(frames, ticks, keys)]) of a replay script, comments dropped."""
    frequency, steps = 1000000, []
    for line in open(path):
        t = line.split("#")[0].split()
        if not t:
            continue
        if t[0] == "frequency":
            frequency = int(t[1])
        elif t[0] == "frame":
            steps.append((1, int(t[1]), t[2:]))
        elif t[0] == "repeat":
            steps.append((int(t[1]), int(t[2]), t[3:]))
    return frequency, steps


def frames_of(path=WIN):
    """(frequency, [(ticks, keys)]): the script a frame a line."""
    frequency, steps = read_steps(path)
    return frequency, [(ticks, list(keys)) for n, ticks, keys in steps for _ in range(n)]


def script(frequency, frames):
    """The replay text of (ticks, keys) frames, equal frames merged."""
    lines, last, count = ["frequency %d" % frequency], None, 0
    for frame in frames + [None]:
        if frame is not None and last is not None and frame[0] == last[0] and frame[1] == last[1]:
            count += 1
            continue
        if last is not None:
            lines.append("repeat %d %d %s" % (count, last[0], " ".join(last[1])))
        last, count = frame, 1
    return ("\n".join(lines) + "\n").encode()


def distinct(k, scale=1, path=WIN, before=990):
    """Run k of its own: the recording with the "down" key added on some of its frames that do
    not fire, before it completes (bit i of k: the i-th such frame). There it changes only that
    frame's aim, so the run plays to the same time, but the world sees other keys: another run.
    `scale` rescales its clock (the same run, other bytes)."""
    frequency, frames = frames_of(path)
    i = 0
    while k and i < min(len(frames), before):
        ticks, keys = frames[i]
        if "ctrl" not in keys and "down" not in keys:
            if k & 1:
                frames[i] = (ticks, keys + ["down"])
            k >>= 1
        i += 1
    return script(frequency * scale, [(ticks * scale, keys) for ticks, keys in frames])


def rescaled(k, path=WIN):
    """The recording with its clock k times finer: the same run in the world, other bytes."""
    return distinct(0, k, path)


def kwsim_final(script):
    """kwsim --final on a script: (exit status, its line, its error)."""
    p = subprocess.run([KWSIM, "--final", "-"], input=script, capture_output=True)
    return p.returncode, p.stdout.decode(), p.stderr.decode(errors="replace")


def completion_seconds(path):
    """The time of the first frame kwsim prints at Level Complete with the player alive, from
    the script's own ticks: what the archive must answer."""
    p = subprocess.run([KWSIM, path], capture_output=True, check=True)
    frequency, steps = read_steps(path)
    ticks_of_frame = [ticks for n, ticks, _ in steps for _ in range(n)]
    for line in p.stdout.decode().splitlines():
        state = json.loads(line)
        if state["levelComplete"] and state["player"]["alive"]:
            return sum(ticks_of_frame[:state["frame"]]) / frequency
    raise Failure("%s never completes in kwsim" % path)


def call(port, method, path, body=None, headers=None, timeout=60, source=None):
    """(status, JSON answer or the raw body), from the address `source` (127.0.0.1 by default)."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout,
                                   source_address=(source, 0) if source else None)
    try:
        h = {"Content-Type": "text/plain"} if body is not None else {}
        h.update(headers or {})
        c.request(method, path, body=body, headers=h)
        r = c.getresponse()
        raw = r.read()
        if r.getheader("Content-Type", "").startswith("application/json"):
            return r.status, json.loads(raw)
        return r.status, raw
    finally:
        c.close()


def read_to_end(sock):
    """Everything the server sends on a raw socket until it closes the connection."""
    answer = b""
    while True:
        part = sock.recv(65536)
        if not part:
            return answer
        answer += part


def raw_exchange(port, request, timeout=30):
    """Sends the bytes as they are on a connection of their own; what comes back until it closes."""
    s = socket.create_connection(("127.0.0.1", port))
    try:
        s.settimeout(timeout)
        s.sendall(request)
        return read_to_end(s)
    finally:
        s.close()


def bearer(key):
    return {"Authorization": "Bearer " + key}


class Server:
    """kwruns on 127.0.0.1, on a free port, until stop() or kill()."""

    def __init__(self, db, *args, program=None):
        self.db, self.args, self.program = db, list(args), program or KWRUNS
        self.start()

    def start(self):
        # Stopped (SIGTERM, a clean stop) by the kernel if the test ends first, however it ends.
        self.process = subprocess.Popen(["setpriv", "--pdeathsig", "TERM", self.program, "--listen", "127.0.0.1:0",
                                         "--db", self.db] + self.args,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        if "listening on http://127.0.0.1:" not in line:
            self.process.wait()
            raise Failure("kwruns did not start: %r %s" % (line, self.process.stderr.read().decode()[:2000]))
        self.port = int(line.split("127.0.0.1:")[1].split()[0])
        self.pid = self.process.pid

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        self.process.wait()
        self._close_pipes()

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.kill(self.pid, signal.SIGKILL)
                self.process.wait()
        err = self.process.stderr.read().decode()
        self._close_pipes()
        # SIGTERM ends kwruns cleanly: anything else (a sanitizer's report) fails the test.
        check(self.process.returncode == 0, "kwruns ended with %s: %s" % (self.process.returncode, err[-3000:]))
        return err

    def _close_pipes(self):
        self.process.stdout.close()
        self.process.stderr.close()


def _pg_bin(name):
    found = sorted(p for p in (os.path.join("/usr/lib/postgresql", v, "bin", name)
                               for v in os.listdir("/usr/lib/postgresql")) if os.path.exists(p))
    check(found, "no PostgreSQL server: %s not under /usr/lib/postgresql (apt-get install postgresql)" % name)
    return found[-1]


class Postgres:
    """A PostgreSQL of the test's own: initdb in a temporary folder, listening only on a
    socket there. PostgreSQL refuses to run as root: then it runs as nobody, in a folder
    nobody owns."""

    def __init__(self, fsync=False):
        self.fsync = fsync  # off in the tests: nothing here outlives the machine
        self.root = work_dir("pg-")
        self.data = os.path.join(self.root, "data")
        self.socket = self.root
        self.as_user = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            # Every folder above must let nobody through.
            d = self.root
            while d not in ("/", ""):
                os.chmod(d, os.stat(d).st_mode | 0o001)
                d = os.path.dirname(d)
            os.chown(self.root, nobody.pw_uid, nobody.pw_gid)
            self.as_user = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups"]
        self._run([_pg_bin("initdb"), "-D", self.data, "-U", "kwruns", "-A", "trust", "-E", "UTF8", "--locale=C",
                   "--no-sync"])
        self.url = "postgresql://kwruns@/postgres?host=%s&port=5432" % self.socket
        self.start()

    def _run(self, args):
        env = dict(os.environ, LC_ALL="C", HOME=self.root)
        p = subprocess.run(self.as_user + args, capture_output=True, env=env, cwd=self.root)
        check(p.returncode == 0, "%s failed: %s %s" % (args[0], p.stdout.decode()[-1500:], p.stderr.decode()[-1500:]))

    def start(self):
        """The server as a child of the test's own (not pg_ctl's daemon), which its kernel stops
        (a fast shutdown) the moment the test ends, however it ends: a test killed by ctest's
        timeout leaves no PostgreSQL behind."""
        log = open(os.path.join(self.root, "log"), "ab")
        self.server = subprocess.Popen(
            self.as_user + ["setpriv", "--pdeathsig", "INT", _pg_bin("postgres"), "-D", self.data, "-c",
                            "listen_addresses=", "-k", self.socket, "-p", "5432", "-c",
                            "fsync=%s" % ("on" if self.fsync else "off"), "-c", "max_connections=40"],
            stdout=log, stderr=log, env=dict(os.environ, LC_ALL="C", HOME=self.root), cwd=self.root)
        log.close()
        deadline = time.monotonic() + 60
        while not self._ready():
            check(self.server.poll() is None, "PostgreSQL did not start: " + self._log_tail())
            check(time.monotonic() < deadline, "PostgreSQL did not start within 60 s: " + self._log_tail())
            time.sleep(0.05)

    def _ready(self):
        with open(os.path.join(self.root, "log"), "rb") as f:
            return b"database system is ready to accept connections" in f.read()[self._log_start():]

    def _log_start(self):
        return getattr(self, "log_from", 0)

    def _log_tail(self):
        with open(os.path.join(self.root, "log"), "rb") as f:
            return f.read()[-1500:].decode(errors="replace")

    def stop(self):
        """A fast shutdown (SIGINT to the server, by its id), waited for."""
        if self.server.poll() is None:
            os.kill(self.server.pid, signal.SIGINT)
            try:
                self.server.wait(timeout=60)
            except subprocess.TimeoutExpired:
                os.kill(self.server.pid, signal.SIGKILL)
                self.server.wait()
        # The next start is ready when the log says so after this point.
        self.log_from = os.path.getsize(os.path.join(self.root, "log"))

    def close(self):
        try:
            self.stop()
        except Failure:
            pass
        shutil.rmtree(self.root, ignore_errors=True)


class Backend:
    """A database for kwruns: a fresh SQLite file, or a fresh PostgreSQL."""

    def __init__(self, kind, fsync=False):
        self.kind = kind
        self.dir = work_dir("runs-")
        self.pg = None
        if kind == "sqlite":
            self.url = "sqlite:" + os.path.join(self.dir, "archive.sqlite")
        elif kind == "postgresql":
            self.pg = Postgres(fsync)
            self.url = self.pg.url
        else:
            raise Failure("no backend %r" % kind)

    def close(self):
        if self.pg:
            self.pg.close()
        shutil.rmtree(self.dir, ignore_errors=True)


# Alive and firing with 0.1 s frames: its work grows with the square of its frames until the
# world's work bound refuses it (about half a second of one core, in an optimised build).
COSTLY = b"frequency 1000\nrepeat 600000 100 ctrl\n"
SHIPPED_WORK = 250000000


def work_limit_for_half_a_second(db_url):
    """The work bound under which the costliest run takes about as long to verify in this build as
    the shipped bound does in an optimised one (half a second): the shipped bound itself in an
    optimised build, less in a slower one (the sanitizers' build runs the world some 40 times
    slower). Measured on a fiftieth of the bound."""
    probe = Server(db_url, "--verifiers", "1", "--limit", "work=%d" % (SHIPPED_WORK // 50))
    try:
        started = time.monotonic()
        status, _ = call(probe.port, "POST", "/api/runs?name=probe&board=open", COSTLY)
        seconds = (time.monotonic() - started) * 50
    finally:
        probe.stop()
    check(status == 413, "the probe of the world's speed: %s" % status)
    return SHIPPED_WORK if seconds <= 1.0 else int(SHIPPED_WORK * 0.5 / seconds)


def run_cases(cases, names):
    """Runs the cases named (all when none), each printed with its result; exit status 1 on a failure."""
    failed = 0
    for name, fn in cases:
        if names and name not in names:
            continue
        start = time.time()
        try:
            fn()
            print("ok   %-32s %.1f s" % (name, time.time() - start), flush=True)
        except Exception as e:  # a failure, or an error in the test: both fail it
            failed += 1
            print("FAIL %-32s %s: %s" % (name, type(e).__name__, e), flush=True)
    sys.exit(1 if failed else 0)
