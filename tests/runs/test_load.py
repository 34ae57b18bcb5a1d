"""Many clients at once on loopback: kwruns_load's 16 clients, 40 requests each (valid
and invalid runs, board reads), against kwruns on BACKEND (sqlite|postgresql). Every
answer must be the one expected; then the board holds each client's player once."""

import os
import subprocess
import sys

from harness import WIN, Backend, Failure, Server, call, check

KWRUNS_LOAD = os.environ.get("KWRUNS_LOAD", "kwruns_load")
CLIENTS, REQUESTS = 16, 40


def main(kind):
    backend = Backend(kind)
    server = None
    try:
        server = Server(backend.url, "--limit", "submissions_per_minute=100000")
        p = subprocess.run([KWRUNS_LOAD, "--port", str(server.port), "--recording", WIN, "--clients", str(CLIENTS),
                            "--requests", str(REQUESTS), "--sources", str(CLIENTS)], capture_output=True, timeout=150)
        print(p.stdout.decode() + p.stderr.decode())
        check(p.returncode == 0, "kwruns_load found unexpected answers")
        status, page = call(server.port, "GET", "/api/board?limit=100")
        players = sorted("load-%d" % c for c in range(CLIENTS))
        check(status == 200 and sorted(r["name"] for r in page["runs"]) == players, "the board after the load: %s" % page)
        accepted = int(p.stdout.decode().split("accepted ")[1].split(",")[0])
        check(accepted == CLIENTS * REQUESTS // 2, "%d runs accepted, not %d" % (accepted, CLIENTS * REQUESTS // 2))
    finally:
        try:
            if server:
                server.stop()
        finally:
            backend.close()


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Failure as e:
        print("FAIL load: %s" % e)
        sys.exit(1)
