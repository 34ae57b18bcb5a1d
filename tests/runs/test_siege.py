"""The archive under attack, on loopback, as it ships: python3 test_siege.py [--measure].

An honest client (127.0.0.2) reads the board and submits valid runs the whole time, while
one attack after another runs for a few seconds, each from many loopback addresses:
  costly     32 addresses posting, again and again, the costliest recording that passes
             every check until the world's work bound stops it (and the 33-byte one that
             asks 600,000 frames)
  slow       64 connections sending one header line a second, never finishing a request
  idle       400 connections from 40 addresses that send nothing
  headers    8 connections sending headers of 1,000 bytes without end
Each phase's effect on the honest client is printed (the board's 50th and 99th
percentile, the submissions' worst latency and their answers) and held to the bounds
below; --measure prints the figures only (to measure another build, KWRUNS=...)."""

import os
import socket
import sys
import threading
import time
import urllib.parse

from harness import COSTLY, SHIPPED_WORK, Backend, Failure, Server, bearer, call, check, distinct, \
    work_limit_for_half_a_second

MEASURE = "--measure" in sys.argv
PHASE_SECONDS = 6
SLOW_SECONDS = 13  # past the request's deadline (10 s as it ships)
HONEST = "127.0.0.2"
# Bounds on what an attack may do to the honest client. A submission may wait for one
# costly run's verification to end (no verification is stopped half-way for another):
# measured at most 0.07 s on an idle 15-core machine, 1.7 s on 2 busy cores with the
# sanitizers' build, and 7.7 s there with another test taking the cores at the same time.
# The board never waits on a verifier: 23 ms at most on those 2 cores.
BOARD_P99_SECONDS = 1.5
SUBMIT_SECONDS = 15.0
TINY = b"frequency 1\nrepeat 600000 1 ctrl\n"
REQUEST_TIMEOUT = 20


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))]


class Honest(threading.Thread):
    """Reads the board every 50 ms and submits a run of its own every two seconds (30 a
    minute: as many as the archive takes from one address)."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port, self.key, self.k = port, None, 1000
        self.lock = threading.Lock()
        self.phase = "start"
        self.boards, self.submits = {}, {}
        self.stopping = threading.Event()

    def run(self):
        last_submit = 0
        while not self.stopping.is_set():
            started = time.monotonic()
            try:
                status, _ = call(self.port, "GET", "/api/board?limit=20", timeout=REQUEST_TIMEOUT, source=HONEST)
            except OSError:
                status = None
            with self.lock:
                self.boards.setdefault(self.phase, []).append((time.monotonic() - started, status))
            if time.monotonic() - last_submit >= 2:
                last_submit = time.monotonic()
                self.k += 1
                started = time.monotonic()
                try:
                    status, answer = call(self.port, "POST", "/api/runs?name=honest", distinct(self.k),
                                          bearer(self.key) if self.key else None, timeout=REQUEST_TIMEOUT,
                                          source=HONEST)
                    if status == 201 and "key" in answer:
                        self.key = answer["key"]
                except OSError:
                    status = None
                with self.lock:
                    self.submits.setdefault(self.phase, []).append((time.monotonic() - started, status))
            self.stopping.wait(0.05)


class Attack:
    """Threads that run `body(index, stop)` until stopped."""

    def __init__(self, count, body):
        self.stop = threading.Event()
        self.threads = [threading.Thread(target=body, args=(i, self.stop), daemon=True) for i in range(count)]
        self.seen = {}
        self.lock = threading.Lock()

    def note(self, what):
        with self.lock:
            self.seen[what] = self.seen.get(what, 0) + 1

    def __enter__(self):
        for t in self.threads:
            t.start()
        return self

    def __exit__(self, *_):
        self.stop.set()
        for t in self.threads:
            t.join(REQUEST_TIMEOUT + 5)


def connect(port, source, timeout=REQUEST_TIMEOUT):
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(timeout)
    s.connect(("127.0.0.1", port))
    return s


def costly(port):
    def body(i, stop):
        n = 0
        while not stop.is_set():
            n += 1
            try:
                status, _ = call(port, "POST", "/api/runs?name=siege-%d&board=open" % i,
                                 TINY if n % 8 == 0 else COSTLY, timeout=REQUEST_TIMEOUT, source="127.0.1.%d" % (i + 2))
            except OSError:
                status = None
            attack.note(status)
            if status in (429, 503):
                stop.wait(0.2)  # told to come back later: a persistent attacker comes back soon
    attack = Attack(32, body)
    return attack


def slow(port):
    def body(i, stop):
        while not stop.is_set():
            try:
                s = connect(port, "127.0.2.%d" % (2 + i % 8))
                s.sendall(b"POST /api/runs?name=slow HTTP/1.1\r\nHost: x\r\n")
                opened = time.monotonic()
                dropped = False
                while not stop.is_set():
                    s.sendall(b"X-Slow: %d\r\n" % int(time.monotonic()))
                    s.settimeout(1)
                    try:
                        if s.recv(4096) == b"":
                            dropped = True
                            break
                    except socket.timeout:
                        continue
                lived = time.monotonic() - opened
                attack.note("dropped after %d s" % int(lived) if dropped else "open at the end")
                attack.longest = max(getattr(attack, "longest", 0), lived if dropped else 0)
                s.close()
            except OSError as e:
                attack.note(type(e).__name__)
                stop.wait(0.2)
    attack = Attack(64, body)
    attack.seconds = SLOW_SECONDS
    return attack


def idle(port):
    def body(i, stop):
        held = []
        while not stop.is_set():
            while len(held) < 10 and not stop.is_set():
                try:
                    held.append((connect(port, "127.0.3.%d" % (2 + i)), time.monotonic()))
                except OSError as e:
                    attack.note(type(e).__name__)
                    stop.wait(0.2)
            for s, opened in list(held):
                s.setblocking(False)
                try:
                    if s.recv(4096) == b"":
                        attack.note("closed")
                        held.remove((s, opened))
                        s.close()
                except BlockingIOError:
                    pass
                except OSError as e:
                    attack.note(type(e).__name__)
                    held.remove((s, opened))
                    s.close()
            stop.wait(0.2)
        for s, _ in held:
            s.close()
    attack = Attack(40, body)
    return attack


def headers(port):
    line = b"X-Flood: " + b"f" * 990 + b"\r\n"

    def body(i, stop):
        while not stop.is_set():
            sent = 0
            try:
                s = connect(port, "127.0.4.%d" % (2 + i))
                s.sendall(b"GET /api/board HTTP/1.1\r\nHost: x\r\n")
                while not stop.is_set() and sent < 200000:
                    s.sendall(line * 16)
                    sent += 16
            except OSError as e:
                attack.note("%s after %d headers" % (type(e).__name__, sent))
            else:
                attack.note("sent %d headers" % sent)
            s.close()
    attack = Attack(8, body)
    return attack


def memory_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def main():
    backend = Backend("sqlite")
    server = None
    failures = []
    try:
        # As it ships; in a build whose world is slower (the sanitizers'), with the work bound
        # that costs there what the shipped one costs in an optimised build.
        work = work_limit_for_half_a_second(backend.url)
        if work != SHIPPED_WORK:
            print("this build verifies slower: the work bound is %d, as costly here as %d optimised"
                  % (work, SHIPPED_WORK))
        server = Server(backend.url, *(["--limit", "work=%d" % work] if work != SHIPPED_WORK else []))
        honest = Honest(server.port)
        honest.start()
        phases = [("quiet", None), ("costly", costly), ("slow", slow), ("idle", idle), ("headers", headers)]
        print("%-8s %10s %10s %12s %s" % ("phase", "board p50", "board p99", "submit worst", "answers to the honest "
                                          "client; what the attack met"))
        for phase, make in phases:
            with honest.lock:
                honest.phase = phase
            if make:
                with make(server.port) as attack:
                    time.sleep(getattr(attack, "seconds", PHASE_SECONDS))
            else:
                time.sleep(PHASE_SECONDS / 2)
                attack = None
            with honest.lock:
                boards = list(honest.boards.get(phase, []))
                submits = list(honest.submits.get(phase, []))
            board_latencies = [t for t, _ in boards]
            statuses = {}
            for _, status in boards + submits:
                statuses[status] = statuses.get(status, 0) + 1
            worst = max([t for t, _ in submits], default=float("nan"))
            print("%-8s %8.1f ms %8.1f ms %10.2f s  %s; %s" % (
                phase, 1000 * percentile(board_latencies, 0.5), 1000 * percentile(board_latencies, 0.99), worst,
                " ".join("%s x%d" % kv for kv in sorted(statuses.items(), key=str)),
                ", ".join("%s x%d" % kv for kv in sorted(attack.seen.items(), key=str)) if attack else "-"),
                flush=True)
            if phase == "slow" and (not attack.seen.get("dropped after 10 s") or attack.longest > 12):
                failures.append("slow connections not dropped at their deadline: %s" % attack.seen)
            if phase == "idle" and not attack.seen.get("closed"):
                failures.append("idle connections not closed: %s" % attack.seen)
            if not boards or percentile(board_latencies, 0.99) > BOARD_P99_SECONDS:
                failures.append("%s: the board's 99th percentile %.2f s (bound %.1f s)"
                                % (phase, percentile(board_latencies, 0.99), BOARD_P99_SECONDS))
            if not submits or worst > SUBMIT_SECONDS:
                failures.append("%s: a submission took %.2f s (bound %.1f s)" % (phase, worst, SUBMIT_SECONDS))
            if any(status != 200 for _, status in boards) or any(status != 201 for _, status in submits):
                failures.append("%s: answers to the honest client %s" % (phase, statuses))
        honest.stopping.set()
        honest.join(REQUEST_TIMEOUT + 5)
        peak = memory_kb(server.pid)
        print("kwruns's peak memory: %.1f MB" % (peak / 1024.0))
        if peak > 500 * 1024:
            failures.append("kwruns's memory reached %.0f MB" % (peak / 1024.0))
    finally:
        try:
            if server:
                server.stop()
        finally:
            backend.close()
    if failures and not MEASURE:
        raise Failure("; ".join(failures))


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print("FAIL siege: %s" % e)
        sys.exit(1)
