"""The verifier processes behind a real kwruns: python3 test_verifiers.py [CASE ...].
  across_cores   runs from several addresses at once verified side by side (machines with
                 4 cores or more: on fewer it says so and checks nothing)
  crash          a verifier killed while it verifies: that run refused in words, the next
                 verified by its replacement
  overrun        a verification past verify_seconds stopped and refused, the next verified
  fair_turns     while one address floods the verifiers, another's run goes first"""

import os
import shutil
import signal
import tempfile
import threading
import time

import sys

from harness import COSTLY, KWRUNS, Backend, Server, call, check, distinct, run_cases, work_limit_for_half_a_second



def children(pid):
    """The processes kwruns started (its verifiers)."""
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            found += [int(c) for c in f.read().split()]
    return found


def cpu_ticks(pid):
    """The processor time a process has used, in clock ticks."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wait_until(what, condition, timeout=60):
    deadline = time.monotonic() + timeout
    while not condition():
        check(time.monotonic() < deadline, "never came: " + what)
        time.sleep(0.01)


def at_once(port, sources, body, name="cores"):
    """Posts `body` once from each address, all at the same moment; (seconds, statuses)."""
    statuses = [None] * len(sources)

    def post(i):
        statuses[i] = call(port, "POST", "/api/runs?name=%s-%d&board=open" % (name, i), body, source=sources[i])[0]
    threads = [threading.Thread(target=post, args=(i,)) for i in range(len(sources))]
    started = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return time.monotonic() - started, statuses


def main():
    backend = Backend("sqlite")
    # The costly run refused after about half a second of one core, in any build.
    work = ["--limit", "work=%d" % work_limit_for_half_a_second(backend.url)]

    def across_cores():
        cores = len(os.sched_getaffinity(0))
        if cores < 4:
            print("     (%d cores here: verification across cores needs 4 to show)" % cores)
            return
        server = Server(backend.url, "--verifiers", "4", *work)
        try:
            at_once(server.port, ["127.0.5.2"], COSTLY)  # the verifiers started
            one, statuses = at_once(server.port, ["127.0.5.2"] * 4, COSTLY)
            check(statuses == [413] * 4, "four from one address: %s" % statuses)
            several, statuses = at_once(server.port, ["127.0.5.%d" % (3 + i) for i in range(4)], COSTLY)
            check(statuses == [413] * 4, "four from four addresses: %s" % statuses)
            print("     4 costly runs: %.2f s from one address (one at a time), %.2f s from four (side by side): "
                  "%.1fx" % (one, several, one / several))
            check(one / several >= 2.0, "four verifiers took %.2f s for what one address's took %.2f s"
                  % (several, one))
        finally:
            server.stop()

    def crash():
        # A bound on work far past this run's, so that it is still being verified when its
        # verifier is killed. The server runs from a copy of kwruns removed once it has started
        # (an update installed over it, say): its replacement verifier is still this server's.
        copy_dir = tempfile.mkdtemp(prefix="kwruns-copy-")
        copy = os.path.join(copy_dir, "kwruns")
        shutil.copy2(KWRUNS, copy)
        try:
            server = Server(backend.url, "--verifiers", "1", "--limit", "work=100000000000", program=copy)
        finally:
            shutil.rmtree(copy_dir)
        try:
            check(call(server.port, "POST", "/api/runs?name=crash", distinct(1))[0] == 201, "a first run")
            verifier = children(server.pid)
            check(len(verifier) == 1, "verifiers: %s" % verifier)
            before = cpu_ticks(verifier[0])
            answer = {}
            t = threading.Thread(target=lambda: answer.update(
                r=call(server.port, "POST", "/api/runs?name=crash&board=open", COSTLY)))
            t.start()
            wait_until("the verifier at work", lambda: cpu_ticks(verifier[0]) > before + 5)
            os.kill(verifier[0], signal.SIGKILL)
            t.join()
            status, body = answer["r"]
            check(status == 500 and "verifier failed on this recording" in body["error"],
                  "the run whose verifier was killed: %s %s" % (status, body))
            status, body = call(server.port, "POST", "/api/runs?name=crash-2", distinct(2))
            check(status == 201, "the next run, on the replacement: %s %s" % (status, body))
            replaced = children(server.pid)
            check(len(replaced) == 1 and replaced != verifier, "verifiers after the crash: %s" % replaced)
        finally:
            said = server.stop()
        check("a verifier failed on a recording" in said, "the log does not say: %s" % said)

    def overrun():
        server = Server(backend.url, "--verifiers", "1", "--limit", "verify_seconds=1", "--limit",
                        "work=100000000000")
        try:
            started = time.monotonic()
            status, body = call(server.port, "POST", "/api/runs?name=slow&board=open", COSTLY)
            took = time.monotonic() - started
            check(status == 422 and "longer than 1 seconds" in body["error"] and took < 10,
                  "a verification past its time: %s %s after %.1f s" % (status, body, took))
            status, body = call(server.port, "POST", "/api/runs?name=slow-2", distinct(3))
            check(status == 201, "the next run: %s %s" % (status, body))
        finally:
            said = server.stop()
        check("ran past 1 s and was stopped" in said, "the log does not say: %s" % said)

    def fair_turns():
        server = Server(backend.url, "--verifiers", "1", *work)
        try:
            # One address keeps four costly runs waiting behind the one in verification...
            answered = []
            lock = threading.Lock()

            def flood(i):
                call(server.port, "POST", "/api/runs?name=flood-%d&board=open" % i, COSTLY, source="127.0.6.2")
                with lock:
                    answered.append("flood")
            floods = [threading.Thread(target=flood, args=(i,)) for i in range(5)]
            for t in floods:
                t.start()
            verifier = []
            wait_until("the verifier at work", lambda: verifier or verifier.extend(children(server.pid)))
            wait_until("the flood's first run in verification", lambda: cpu_ticks(verifier[0]) > 5)
            # ...and a run from another address is verified next, not after the four: it waits
            # at most for the flood's run in verification when it comes (on a busy machine that
            # one may end, and the next begin, while this client is still sending).
            with lock:
                before = len(answered)
            status, _ = call(server.port, "POST", "/api/runs?name=fair", distinct(4), source="127.0.6.3")
            with lock:
                answered.append("fair")
            for t in floods:
                t.join()
            check(status == 201, "the other address's run: %s" % status)
            check(before <= 2, "the flood's runs were answered before the other address's was sent (%d): "
                  "this machine cannot tell a fair turn here" % before)
            check(answered.index("fair") <= before + 2, "the other address's run came after %d of the flood's, "
                  "%d of them answered when it was sent: %s" % (answered.index("fair"), before, answered))
        finally:
            server.stop()

    cases = [(fn.__name__, fn) for fn in [across_cores, crash, overrun, fair_turns]]
    try:
        run_cases(cases, sys.argv[1:])
    finally:
        backend.close()


if __name__ == "__main__":
    main()
