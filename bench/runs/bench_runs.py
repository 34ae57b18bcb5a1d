#!/usr/bin/env python3
"""The run archive's figures (a benchmark, not a test):
    python3 bench/runs/bench_runs.py BUILD [--before OLD_KWRUNS] [--cores N] [--quick]
  - runs verified a second: kwsim --final (a process a run), the verification in one
    process (kwruns_bench verify), and the verifiers alone: 1, 2 and all of the machine's
    cores verifying side by side;
  - kwruns taking valid runs over HTTP with its database (fsync on), on SQLite and on
    PostgreSQL, at 1, 8 and 32 clients (each from an address of its own), with 1, 2 and
    all verifiers;
  - the board with 100,000 runs on it: the first page and a deep page (by offset 99,000 on
    a kwruns that pages by offset, by the place after rank 99,000 on one that pages by the
    last entry seen), alone and while 16 clients submit and read.
With --before, every kwruns figure is also measured on OLD_KWRUNS in the same run, beside;
with --cores N, kwruns and its verifiers run on N cores alone (the clients on the rest)."""

import os
import subprocess
import sys
import threading
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("--") else "build")
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
os.environ.setdefault("SOURCE", SOURCE)
os.environ.setdefault("KWRUNS", os.path.join(BUILD, "runs", "kwruns"))
os.environ.setdefault("KWSIM", os.path.join(BUILD, "tools", "kwsim"))
os.environ.setdefault("WORK", os.path.join(BUILD, "runs-bench"))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(SOURCE, "tests", "runs"))
import harness  # noqa: E402

BENCH = os.path.join(BUILD, "bench", "runs", "kwruns_bench")
LOAD = os.path.join(BUILD, "bench", "runs", "kwruns_load")
RECORDINGS = [os.path.join(SOURCE, "tests", "replays", "win.replay"),
              os.path.join(SOURCE, "tests", "replays", "long", "win_1200fps.replay")]
RUNS_ON_BOARD = 100000
BEFORE = sys.argv[sys.argv.index("--before") + 1] if "--before" in sys.argv else None
QUICK = "--quick" in sys.argv
# --cores N: kwruns (and its verifiers) on the machine's last N cores alone, the clients on
# the N cores before them (the first cores are where other work lands first).
PINNED = int(sys.argv[sys.argv.index("--cores") + 1]) if "--cores" in sys.argv else None
CORES = PINNED or os.cpu_count() or 1
ALL_CORES = os.cpu_count() or 1
SERVER_CORES = "%d-%d" % (ALL_CORES - PINNED, ALL_CORES - 1) if PINNED else None
CLIENT_CORES = "%d-%d" % (max(0, ALL_CORES - 2 * PINNED), ALL_CORES - PINNED - 1) if PINNED else None
NO_LIMITS = ["--limit", "submissions_per_minute=1000000"]


def bench_beside(kwruns):
    """The kwruns_bench of the build a kwruns is in: beside it in a build older than bench/runs/."""
    beside = os.path.join(os.path.dirname(kwruns), "kwruns_bench")
    build = os.path.dirname(os.path.dirname(kwruns))
    return beside if os.path.exists(beside) else os.path.join(build, "bench", "runs", "kwruns_bench")


def kwsim_per_second(path, count):
    start = time.perf_counter()
    for _ in range(count):
        subprocess.run([harness.KWSIM, "--final", path], stdout=subprocess.DEVNULL, check=True)
    return count / (time.perf_counter() - start)


def verified_side_by_side(path, processes, count):
    """Runs verified a second by `processes` kwruns_bench verify side by side."""
    start = time.perf_counter()
    cores = ["taskset", "-c", SERVER_CORES] if PINNED else []
    running = [subprocess.Popen(cores + [BENCH, "verify", path, str(count)], stdout=subprocess.DEVNULL)
               for _ in range(processes)]
    for p in running:
        p.wait()
    return processes * count / (time.perf_counter() - start)


def pinned(program):
    """`program` on the server's cores: a wrapper that execs it there."""
    if not PINNED:
        return program
    os.makedirs(harness.WORK, exist_ok=True)
    wrapper = os.path.join(harness.WORK, "pinned-%s" % os.path.basename(os.path.dirname(program)))
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\nexec taskset -c %s "%s" "$@"\n' % (SERVER_CORES, program))
    os.chmod(wrapper, 0o755)
    return wrapper


def start(program, url, verifiers=None):
    args = NO_LIMITS + (["--verifiers", str(verifiers)] if verifiers else [])
    saved = harness.KWRUNS
    harness.KWRUNS = pinned(program)
    try:
        return harness.Server(url, *args)
    finally:
        harness.KWRUNS = saved


def load(port, clients, requests, first, names, valid_only=True, sources=None):
    others = ["taskset", "-c", CLIENT_CORES] if PINNED else []
    p = subprocess.run(others + [LOAD, "--port", str(port), "--recording", RECORDINGS[0], "--clients", str(clients),
                        "--requests", str(requests), "--first-variant", str(first), "--names", names,
                        "--valid-only", "1" if valid_only else "0", "--sources", str(sources or clients)],
                       capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit("kwruns_load: " + p.stdout + p.stderr)
    return p.stdout


def accepted_per_second(out):
    return int(out.split("accepted ")[1].split(",")[0]) / float(out.split(" in ")[1].split(" s")[0])


def verification():
    print("== Runs verified a second")
    print("%-22s %8s %14s %16s %s" % ("recording", "frames", "kwsim --final", "one process",
                                      "verifiers alone: 1 / 2 / %d side by side" % CORES))
    for path in RECORDINGS:
        frames = sum(n for n, _, _ in harness.read_steps(path)[1])
        count = max(5, (50000 if QUICK else 200000) // frames)
        inside = float(subprocess.run([BENCH, "verify", path, str(count)], capture_output=True, text=True,
                                      check=True).stdout)
        side = [verified_side_by_side(path, n, count) for n in sorted({1, 2, CORES})]
        print("%-22s %8d %12.1f/s %14.1f/s  %s" % (os.path.basename(path), frames, kwsim_per_second(path, 20),
                                                  inside, " / ".join("%.0f/s" % v for v in side)))


def accepting():
    print("== Valid runs (win.replay) accepted a second over HTTP, with the database's commit (fsync on)")
    first = 10 ** 6
    for kind in ("sqlite", "postgresql"):
        rows = []
        programs = [("this kwruns", harness.KWRUNS, sorted({1, 2, CORES}))]
        if BEFORE:
            programs.insert(0, ("before", BEFORE, [None]))
        for label, program, counts in programs:
            for verifiers in counts:
                cells = []
                for clients in (1, 8, 32):
                    backend = harness.Backend(kind, fsync=True)
                    server = start(program, backend.url, verifiers)
                    try:
                        first += 100000
                        requests = max(4, (240 if QUICK else 2400) // clients)
                        cells.append(accepted_per_second(load(server.port, clients, requests, first, "a%d" % first)))
                    finally:
                        server.stop()
                        backend.close()
                rows.append("  %-11s %-13s %s" % (label, "%s verifiers" % verifiers if verifiers else "(one thread)",
                                                  "  ".join("%4d clients %7.1f/s" % (c, v)
                                                            for c, v in zip((1, 8, 32), cells))))
        print(kind + ":")
        print("\n".join(rows))


def deep_cursor(board_runs):
    """The seeded board's place after rank 99,000, as the archive names it."""
    order = sorted(((17000000 + (i * 7919) % 10000000) * 1000, i + 1) for i in range(board_runs))
    time_ns, run_id = order[99000 - 1]
    return "%d.%d.%d" % (time_ns, run_id, 99000)


def latencies(port, path, count):
    took = []
    for _ in range(count):
        started = time.perf_counter()
        status, _ = harness.call(port, "GET", path)
        took.append(time.perf_counter() - started)
        if status != 200:
            sys.exit("board read %s: %s" % (path, status))
    took.sort()
    return 1000 * took[len(took) // 2], 1000 * took[min(len(took) - 1, int(0.99 * len(took)))]


def board():
    print("== The board with %d runs: a page of 50, p50 / p99 in ms, alone and while 16 clients submit and read"
          % RUNS_ON_BOARD)
    programs = ([("before", BEFORE, "offset=99000")] if BEFORE else []) + \
        [("this kwruns", harness.KWRUNS, "after=" + deep_cursor(RUNS_ON_BOARD))]
    for kind in ("sqlite", "postgresql"):
        backend = harness.Backend(kind, fsync=True)
        try:
            # The seed is this build's: an older kwruns migrates nothing back, so it gets its own.
            for label, program, deep in programs:
                own = harness.Backend(kind, fsync=True) if label == "before" else backend
                try:
                    subprocess.run([bench_beside(program) if label == "before" else BENCH, "seed", own.url, str(RUNS_ON_BOARD)],
                                   check=True)
                    server = start(program, own.url)
                    try:
                        quiet = [latencies(server.port, "/api/board?limit=50", 300),
                                 latencies(server.port, "/api/board?limit=50&" + deep, 300)]
                        busy = []
                        loader = threading.Thread(target=load, args=(server.port, 16, 200, 5 * 10 ** 6, "busy",
                                                                     False))
                        loader.start()
                        busy = [latencies(server.port, "/api/board?limit=50", 200),
                                latencies(server.port, "/api/board?limit=50&" + deep, 200)]
                        loader.join()
                    finally:
                        server.stop()
                finally:
                    if own is not backend:
                        own.close()
                print("  %-10s %-11s first page %5.2f / %5.2f, deep page %5.2f / %5.2f; under load: first %5.2f / "
                      "%5.2f, deep %5.2f / %5.2f" % ((kind, label) + quiet[0] + quiet[1] + busy[0] + busy[1]))
        finally:
            backend.close()


if __name__ == "__main__":
    verification()
    accepting()
    board()
