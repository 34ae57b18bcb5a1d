"""kwruns migrates the schema it finds: a database of the first version (made here by
hand, as that kwruns made it) comes up at the latest with its runs on the board, each
run given the hash of what its world saw and its plausibility report, and each name its
look-alike skeleton, and a
database newer than kwruns knows is refused, untouched."""

import sqlite3
import subprocess
import sys

from harness import KWRUNS, WIN, Backend, Failure, Server, call, check, distinct, rescaled

VERSION_1 = [
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "INSERT INTO schema_version VALUES (1)",
    "CREATE TABLE players (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, claimed_at TEXT NOT NULL)",
    "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL REFERENCES players (name),"
    " main_board INTEGER NOT NULL, ticks BIGINT NOT NULL, frequency BIGINT NOT NULL, time_ns BIGINT NOT NULL,"
    " frames BIGINT NOT NULL, completion_frame BIGINT NOT NULL, hash TEXT NOT NULL UNIQUE,"
    " submitted_at TEXT NOT NULL, final_line TEXT NOT NULL, recording TEXT NOT NULL)",
    "CREATE INDEX runs_by_name ON runs (name, time_ns, id)",
    "CREATE TABLE best (board TEXT NOT NULL, name TEXT NOT NULL, run_id BIGINT NOT NULL,"
    " time_ns BIGINT NOT NULL, PRIMARY KEY (board, name))",
    "CREATE INDEX best_in_order ON best (board, time_ns, run_id)",
    "CREATE INDEX best_by_run ON best (run_id)",
]


def main():
    backend = Backend("sqlite")
    path = backend.url[len("sqlite:"):]
    win = open(WIN, "rb").read()
    try:
        db = sqlite3.connect(path)
        for statement in VERSION_1:
            db.execute(statement)
        # What that version took: a run, the same run on a clock twice as fine under a
        # look-alike name claimed a day later (it compared texts and names as bytes), and a
        # run on the open board.
        old = [("Ada", 1, win), ("ADA", 1, rescaled(2)), ("old-c", 0, distinct(5))]
        for i, (name, main, recording) in enumerate(old):
            db.execute("INSERT INTO players VALUES (?, ?, ?)", (name, "0" * 64, "2026-01-0%dT00:00:00Z" % (i + 1)))
            db.execute("INSERT INTO runs VALUES (NULL, ?, ?, ?, 60, ?, 1000, 998, ?, '2026-01-01T00:00:00Z', '{}', ?)",
                       (name, main, 998 + i, (998 + i) * 10 ** 9 // 60, "h%d" % i, recording.decode()))
            for board in ["open"] + (["main"] if main else []):
                db.execute("INSERT INTO best VALUES (?, ?, ?, ?)", (board, name, i + 1, (998 + i) * 10 ** 9 // 60))
        db.commit()
        db.close()

        server = Server(backend.url)
        try:
            for board, names in [("main", ["Ada", "ADA"]), ("open", ["Ada", "ADA", "old-c"])]:
                status, page = call(server.port, "GET", "/api/board?board=" + board)
                check(status == 200 and page["total"] == len(names) and [r["name"] for r in page["runs"]] == names,
                      "the %s board after the migration: %s %s" % (board, status, page))
            # The runs kept have their world's hash now: another copy is one of them.
            status, answer = call(server.port, "POST", "/api/runs?name=carol", rescaled(3))
            check(status == 409 and answer["error"].endswith("as run 1"), "a copy after the migration: %s %s"
                  % (status, answer))
            # Each run kept has its report now, from its recording verified again; it stays ranked
            # as it was (an older version had no moderator).
            status, run = call(server.port, "GET", "/api/runs/1")
            check(status == 200 and run["report"]["frames"] == run["completion_frame"] and
                  run["report"]["same_share"] == 1 and run["moderation"] == {"state": "none"},
                  "a run's report after the migration: %s %s" % (status, run))
            status, answer = call(server.port, "POST", "/api/runs?name=ada", distinct(6))
            check(status == 409 and "too like 'Ada'" in answer["error"], "a look-alike after the migration: %s %s"
                  % (status, answer))
        finally:
            said = server.stop()
        check("run 2 is a copy of an earlier run" in said and "the name 'ADA' is too like an earlier one" in said,
              "the start does not say what it found: %s" % said)
        db = sqlite3.connect(path)
        version = db.execute("SELECT version FROM schema_version").fetchall()
        check(version == [(4,)], "schema version after the migration: %s" % version)
        db.execute("UPDATE schema_version SET version = 99")
        db.commit()
        db.close()
        p = subprocess.run([KWRUNS, "--listen", "127.0.0.1:0", "--db", backend.url], capture_output=True, timeout=30)
        check(p.returncode != 0 and b"newer than this kwruns knows" in p.stderr, "a newer database: %s" % p.stderr)
        print("version 1 migrated with its 3 runs, a copy and a look-alike found; version 99 refused")
    finally:
        backend.close()


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print("FAIL schema: %s" % e)
        sys.exit(1)
