#!/usr/bin/env python3
"""web_bench.py SITE [--rounds N] [--seconds S] [--also NAME=SITE ...]: the browser game
(build-web/site/) beside a minimal page that draws the same kind of scene through the same GL
emulation (bench/web_minimal.c, built here with emcc and the game's size flags), in headless
Chromium (SwiftShader) with the frame cap off. Each round opens each page in a fresh browser, in
turn (the order rotating from round to round): the time from the start of navigation to the
first frame drawn, and the frames drawn per second over S seconds. Printed: the medians, the
game's ratios to the minimal page, and what each page sends (as is, gzipped, brotli). --also adds
another build of the site (another set of flags, an older commit) to the same rounds. Figures,
not tests."""

import argparse
import functools
import gzip
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
from cdp import Browser  # noqa: E402

# No frame cap: the animation frames come as fast as the page draws them.
UNCAPPED = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]

# Counts the animation frames the page asks for once its module runs (each is one pass of its
# loop), and notes when the first of them ran (performance.now(): from the start of navigation).
COUNTER = """
(() => {
  const raf = window.requestAnimationFrame.bind(window);
  window.kwFrames = 0;
  window.requestAnimationFrame = (callback) => raf((t) => {
    if (typeof Module !== "undefined" && Module.calledRun) {
      if (window.kwFrames === 0) window.kwFirstFrame = performance.now();
      window.kwFrames += 1;
    }
    callback(t);
  });
})();
"""


def size_flags():
    with open(os.path.join(SOURCE, "shell", "web", "size-flags.txt")) as f:
        return [line.strip() for line in f if line.startswith("-")]


def build_minimal(folder):
    """The minimal page (index.html, index.js, index.wasm) in folder, with the game's flags."""
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs" + (":" + os.environ["NODE_PATH"]
                                                           if os.environ.get("NODE_PATH") else ""))
    subprocess.run(["emcc", os.path.join(HERE, "web_minimal.c"), "-o", os.path.join(folder, "index.html")]
                   + size_flags() + ["-sLEGACY_GL_EMULATION=1", "-sENVIRONMENT=web", "-sMINIFY_HTML=0",
                                     "--shell-file", os.path.join(HERE, "web_minimal.html")],
                   check=True, env=env)


def serve(folder):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/index.html" % server.server_address[1]


def brotli_size(path):
    if not shutil.which("brotli"):
        return None
    return len(subprocess.run(["brotli", "-c", "-q", "11", path], capture_output=True, check=True).stdout)


def sizes(folder):
    rows = []
    for name in ("index.html", "index.js", "index.wasm"):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9)), brotli_size(path)))
    return rows


def one_round(url, seconds):
    b = Browser(flags=UNCAPPED)
    try:
        b.call("Page.addScriptToEvaluateOnNewDocument", source=COUNTER)
        b.navigate(url)
        b.wait_for("window.kwFrames > 0", 60)
        first = b.evaluate("window.kwFirstFrame")
        frames, start = b.evaluate("window.kwFrames"), time.time()
        b.pump(seconds)
        rate = (b.evaluate("window.kwFrames") - frames) / (time.time() - start)
        return first, rate
    finally:
        b.close()


def kb(n):
    return "%7.1f" % (n / 1024) if n is not None else "    n/a"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--also", action="append", default=[], help="NAME=SITE: another build of the site")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="kw-web-bench-")
    servers = []
    try:
        minimal = os.path.join(work, "minimal")
        os.makedirs(minimal)
        build_minimal(minimal)
        pages = [("minimal page", minimal), ("the game", os.path.abspath(args.site))]
        for also in args.also:
            name, _, folder = also.partition("=")
            pages.append((name, os.path.abspath(folder)))
        urls = []
        for _, folder in pages:
            server, url = serve(folder)
            servers.append(server)
            urls.append(url)

        firsts = [[] for _ in pages]
        rates = [[] for _ in pages]
        for r in range(args.rounds):
            for k in range(len(pages)):
                i = (k + r) % len(pages)
                first, rate = one_round(urls[i], args.seconds)
                firsts[i].append(first)
                rates[i].append(rate)

        print("Headless Chromium (SwiftShader), frame cap off; medians of %d interleaved rounds, %g s each"
              % (args.rounds, args.seconds))
        print("%-14s %16s %16s %10s %10s" % ("", "first frame ms", "frames/s", "vs minimal", ""))
        ref_first, ref_rate = statistics.median(firsts[0]), statistics.median(rates[0])
        for (name, _), f, rt in zip(pages, firsts, rates):
            mf, mr = statistics.median(f), statistics.median(rt)
            print("%-14s %16.0f %16.1f   first frame x%.3f, frame rate %.1f %%"
                  % (name, mf, mr, mf / ref_first, 100 * mr / ref_rate))
        for (name, _), f in zip(pages, firsts):
            print("  %-12s first frames (ms): %s" % (name, " ".join("%.0f" % v for v in f)))
        print()
        print("%-14s %-11s %9s %9s %9s   (KB)" % ("what is sent", "file", "raw", "gzip -9", "brotli"))
        for name, folder in pages:
            rows = sizes(folder)
            for file, raw, gz, br in rows:
                print("%-14s %-11s %9s %9s %9s" % (name, file, kb(raw), kb(gz), kb(br)))
            total = [sum(r[i] for r in rows) if all(r[i] is not None for r in rows) else None for i in (1, 2, 3)]
            print("%-14s %-11s %9s %9s %9s" % (name, "all", kb(total[0]), kb(total[1]), kb(total[2])))
    finally:
        for server in servers:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
