"""A file sent as a host that compresses sends it: gzip at level 6, Content-Encoding and
Content-Length set; with `piece`, a piece at a time with `pause` seconds between them (a
slow host). For the handlers of http.server that the browser cases and bench run."""

import gzip
import time


def send_gzipped(handler, path, piece=None, pause=0.0):
    with open(path, "rb") as f:
        body = gzip.compress(f.read(), 6)
    handler.send_response(200)
    handler.send_header("Content-Type", handler.guess_type(path))
    handler.send_header("Content-Encoding", "gzip")
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    step = piece or max(1, len(body))
    for at in range(0, len(body), step):
        handler.wfile.write(body[at:at + step])
        handler.wfile.flush()
        if piece:
            time.sleep(pause)
