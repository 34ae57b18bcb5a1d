#!/usr/bin/env python3
"""The run archive's figures (a benchmark, not a test): python3 runs/bench_runs.py BUILD
  - runs verified a second on one core: kwsim --final (a process a run, as kwsim is used),
    the verification in one process (kwruns_bench verify), and kwruns taking runs over HTTP
    with its database (kwruns pinned to one core);
  - the board's 50th and 99th percentile latency with 100,000 runs on it, on SQLite and on
    PostgreSQL, while 16 clients submit valid and invalid runs and read the board."""

import os
import subprocess
import sys
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
os.environ.setdefault("SOURCE", SOURCE)
os.environ.setdefault("KWRUNS", os.path.join(BUILD, "runs", "kwruns"))
os.environ.setdefault("KWSIM", os.path.join(BUILD, "tools", "kwsim"))
os.environ.setdefault("WORK", os.path.join(BUILD, "runs-bench"))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(SOURCE, "tests", "runs"))
import harness  # noqa: E402

BENCH = os.path.join(BUILD, "runs", "kwruns_bench")
LOAD = os.path.join(BUILD, "runs", "kwruns_load")
RECORDINGS = [os.path.join(SOURCE, "tests", "replays", "win.replay"),
              os.path.join(SOURCE, "tests", "replays", "long", "win_1200fps.replay")]
RUNS_ON_BOARD = 100000


def pinned(core):
    found = subprocess.run(["which", "taskset"], capture_output=True).returncode == 0
    return ["taskset", "-c", str(core)] if found else []


def kwsim_per_second(path, count):
    start = time.perf_counter()
    for _ in range(count):
        subprocess.run(pinned(0) + [harness.KWSIM, "--final", path], stdout=subprocess.DEVNULL, check=True)
    return count / (time.perf_counter() - start)


def load(port, clients, requests, first_variant, names, valid_only=False):
    p = subprocess.run(pinned("1-%d" % max(1, os.cpu_count() - 1)) +
                       [LOAD, "--port", str(port), "--recording", RECORDINGS[0], "--clients", str(clients),
                        "--requests", str(requests), "--first-variant", str(first_variant), "--names", names,
                        "--valid-only", "1" if valid_only else "0"],
                       capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit("kwruns_load: " + p.stdout + p.stderr)
    return p.stdout


def verification():
    print("== Runs verified a second, one core")
    print("%-22s %8s %14s %18s" % ("recording", "frames", "kwsim --final", "in one process"))
    for path in RECORDINGS:
        frames = sum(n for n, _, _ in harness.read_steps(path)[1])
        count = max(5, 200000 // frames)
        inside = float(subprocess.run(pinned(0) + [BENCH, "verify", path, str(count)], capture_output=True,
                                      text=True, check=True).stdout)
        print("%-22s %8d %12.1f/s %16.1f/s" % (os.path.basename(path), frames, kwsim_per_second(path, 20), inside))
    for kind in ("sqlite", "postgresql"):
        backend = harness.Backend(kind, fsync=True)
        server = harness.Server(backend.url, "--limit", "submissions_per_minute=1000000")
        server.stop()
        server.args = []
        server.process = subprocess.Popen(pinned(0) + [harness.KWRUNS, "--listen", "127.0.0.1:0", "--db", backend.url,
                                                       "--limit", "submissions_per_minute=1000000"],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = server.process.stdout.readline().decode()
        server.port, server.pid = int(line.split("127.0.0.1:")[1].split()[0]), server.process.pid
        try:
            for clients in (1, 8):
                out = load(server.port, clients, 400 // clients, 10 + clients * 1000, "v%d" % clients, True)
                accepted = int(out.split("accepted ")[1].split(",")[0])
                seconds = float(out.split(" in ")[1].split(" s")[0])
                print("kwruns on %-10s, %d client%s: %6.1f runs accepted/s (win.replay, with the HTTP and the "
                      "database's commit)" % (kind, clients, "" if clients == 1 else "s", accepted / seconds))
        finally:
            server.stop()
            backend.close()


def board_latency():
    print("== The board with %d runs, 16 clients submitting and reading at once" % RUNS_ON_BOARD)
    for kind in ("sqlite", "postgresql"):
        backend = harness.Backend(kind, fsync=True)
        start = time.perf_counter()
        subprocess.run([BENCH, "seed", backend.url, str(RUNS_ON_BOARD)], check=True)
        seeded = time.perf_counter() - start
        server = harness.Server(backend.url, "--limit", "submissions_per_minute=1000000")
        try:
            out = load(server.port, 16, 100, 100000, "load")
            total = harness.call(server.port, "GET", "/api/board")[1]["total"]
            print("%-10s (%d on the board, seeded in %.0f s): %s" % (kind, total, seeded,
                                                                     out.strip().replace("\n", "; ")))
        finally:
            server.stop()
            backend.close()


if __name__ == "__main__":
    verification()
    board_latency()
