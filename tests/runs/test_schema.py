"""kwruns migrates the schema it finds: a database of the first version (made here by
hand, as that kwruns made it) comes up at the latest with its runs on the board, and
a database newer than kwruns knows is refused, untouched."""

import sqlite3
import subprocess
import sys

from harness import KWRUNS, Backend, Failure, Server, call, check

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
    try:
        db = sqlite3.connect(path)
        for statement in VERSION_1:
            db.execute(statement)
        for i, (name, main) in enumerate([("old-a", 1), ("old-b", 1), ("old-c", 0)]):
            db.execute("INSERT INTO players VALUES (?, ?, ?)", (name, "0" * 64, "2026-01-01T00:00:00Z"))
            db.execute("INSERT INTO runs VALUES (NULL, ?, ?, ?, 60, ?, 1000, 998, ?, '2026-01-01T00:00:00Z', '{}', ?)",
                       (name, main, 1000 + i, (1000 + i) * 10 ** 9 // 60, "h%d" % i, "frequency 60\n"))
            for board in ["open"] + (["main"] if main else []):
                db.execute("INSERT INTO best VALUES (?, ?, ?, ?)", (board, name, i + 1, (1000 + i) * 10 ** 9 // 60))
        db.commit()
        db.close()

        server = Server(backend.url)
        try:
            for board, names in [("main", ["old-a", "old-b"]), ("open", ["old-a", "old-b", "old-c"])]:
                status, page = call(server.port, "GET", "/api/board?board=" + board)
                check(status == 200 and page["total"] == len(names) and [r["name"] for r in page["runs"]] == names,
                      "the %s board after the migration: %s %s" % (board, status, page))
        finally:
            server.stop()
        db = sqlite3.connect(path)
        version = db.execute("SELECT version FROM schema_version").fetchall()
        check(version == [(2,)], "schema version after the migration: %s" % version)
        db.execute("UPDATE schema_version SET version = 99")
        db.commit()
        db.close()
        p = subprocess.run([KWRUNS, "--listen", "127.0.0.1:0", "--db", backend.url], capture_output=True, timeout=30)
        check(p.returncode != 0 and b"newer than this kwruns knows" in p.stderr, "a newer database: %s" % p.stderr)
        print("version 1 migrated with its 3 runs; version 99 refused")
    finally:
        backend.close()


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print("FAIL schema: %s" % e)
        sys.exit(1)
