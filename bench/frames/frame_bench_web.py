#!/usr/bin/env python3
"""frame_bench_web.py SITE [--rounds N] [--cold] [--also NAME=SITE ...]: the browser game
(build-web/site/) beside a minimal page that draws the same kind of scene through the same GL
emulation (bench/frames/web_minimal.c, built here with emcc and the game's size flags), in headless
Chromium (SwiftShader) with the frame cap off.

Each round opens each page in a fresh browser (a new profile: nothing cached), in turn, the order
rotating from round to round; a first round is run and thrown away (the machine's own caches, the
server's first requests). In each: the time from the start of navigation to the first frame drawn
(the game draws its world's picture at once, before its player has come), the frame rate from 1
to 5 seconds after it, and what the browser fetched before that first frame, as its network log
counts it (each file served gzip -6, as a host that compresses serves it: bodies and headers).
Not the first second: the page's frames run ahead of the GPU process then, until its queue is
full. A window fixed in time, not a number of
frames: with the cap off, headless Chromium gives the frames in bursts (a few hundred of the
minimal page's, fewer of the game's) with waits of most of a second between them while SwiftShader
catches up, so a fixed number of frames can fall within one burst (a thousand frames a second)
or across a wait; four seconds hold several bursts and waits for every page.

Before it opens the page, the browser makes a WebGL context on a page of its own (--cold leaves
that out): a fresh browser's first context waits for its GPU process to start (half a second or
more under SwiftShader, varying from run to run), which no page can change and a player's open
browser has done long before. Printed: the medians with their spread (lowest, quartiles, highest),
the game's ratios to the minimal page beside the goals, what each page sends (as is, gzipped,
brotli) and what the browser fetched before the first frame. --also adds another build of the
site (another set of flags, an older commit) to the same rounds. Figures, not tests."""

import argparse
import functools
import glob
import gzip
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

sys.dont_write_bytecode = True  # nothing written into the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
from cdp import Browser  # noqa: E402
from gzip_files import send_gzipped  # noqa: E402

# No frame cap: the animation frames come as fast as the page draws them.
UNCAPPED = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]

# Counts the animation frames the page asks for once its module runs (each is one pass of its
# loop): when the first of them ran (performance.now(): from the start of navigation), and the
# first frames at or after WINDOW_FROM and WINDOW_TO ms after it, the frame rate's window.
COUNTER = """
(() => {
  const raf = window.requestAnimationFrame.bind(window);
  window.kwFrames = 0;
  window.requestAnimationFrame = (callback) => raf((t) => {
    // The game waits for its player's first key, its world's picture drawn: the bench is a player
    // who presses one at once. The first frame is the first once the page's module runs.
    const waiting = typeof kwPage !== "undefined" && kwPage.state.waiting;
    if (waiting) window.dispatchEvent(new KeyboardEvent("keydown", { code: "ShiftLeft", key: "Shift" }));
    if (typeof Module !== "undefined" && Module.calledRun) {
      const now = performance.now();
      if (window.kwFrames === 0) window.kwFirstFrame = now;
      window.kwFrames += 1;
      if (window.kwCountFrom === undefined && now - window.kwFirstFrame >= WINDOW_FROM) {
        window.kwCountFrom = now;
        window.kwCountFrames = window.kwFrames;
      }
      if (window.kwCountTo === undefined && now - window.kwFirstFrame >= WINDOW_TO) {
        window.kwCountTo = now;
        window.kwCounted = window.kwFrames - window.kwCountFrames;
      }
    }
    callback(t);
  });
})();
"""

# A page of the browser's own (another origin than the pages measured) that makes a WebGL context
# at the canvas's size and draws a frame with it: the GPU process is up before the page opens.
WARM_UP = ("data:text/html,<canvas width=1536 height=864></canvas><script>"
           "const gl = document.querySelector('canvas').getContext('webgl');"
           "gl.clear(gl.COLOR_BUFFER_BIT); requestAnimationFrame(() => { window.kwWarm = true; });</script>")

GOALS = ("goals: what the game's page fetches before its first frame at most 80 KB (gzip -6), its first frame at most"
         " 1.05 x, its frame rate at least 95 %")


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
    """The folder on a free port of 127.0.0.1, each file gzipped at level 6 (as most hosts send)."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            path = self.translate_path(self.path)
            if not os.path.isfile(path) or "gzip" not in self.headers.get("Accept-Encoding", ""):
                return super().do_GET()
            return send_gzipped(self, path)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/index.html" % server.server_address[1]


def brotli_size(path):
    if not shutil.which("brotli"):
        return None
    return len(subprocess.run(["brotli", "-c", "-q", "11", path], capture_output=True, check=True).stdout)


def page_parts(folder):
    """index.html, its script and its module: in the site under names that carry a hash of their
    bytes (index.<hash>.js), in the minimal page's folder as emcc names them."""
    paths = [os.path.join(folder, "index.html")]
    for suffix in (".js", ".wasm"):
        found = glob.glob(os.path.join(folder, "index" + suffix)) + glob.glob(os.path.join(folder, "index.*" + suffix))
        if len(found) != 1:
            sys.exit("frame_bench_web.py: %s holds %d files index%s or index.*%s, not one" % (folder, len(found), suffix, suffix))
        paths += found
    return paths


def sizes(folder):
    rows = []
    for path in page_parts(folder):
        name = os.path.basename(path)
        with open(path, "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9)), brotli_size(path)))
    return rows


WINDOW = (1000, 5000)  # ms after the first frame


def fetched_before(events, first_ms):
    """The bytes (bodies and headers, as the network log counts them) of each file whose request
    the browser sent before the first frame, first_ms after the page's own request: {file: bytes}."""
    sent = {e["params"]["requestId"]: e["params"] for e in events if e["method"] == "Network.requestWillBeSent"}
    page = min(sent.values(), key=lambda r: r["timestamp"])
    done = {e["params"]["requestId"]: e["params"]["encodedDataLength"] for e in events
            if e["method"] == "Network.loadingFinished"}
    return {os.path.basename(r["request"]["url"].split("?")[0].split("#")[0]) or "index.html": done.get(i, 0)
            for i, r in sent.items() if r["timestamp"] - page["timestamp"] <= first_ms / 1000
            and r["request"]["url"].startswith("http")}


def one_round(url, cold):
    """The first frame (ms from navigation), the frame rate, and what was fetched before the first frame."""
    b = Browser(flags=UNCAPPED)
    try:
        if not cold:
            b.navigate(WARM_UP)
            b.wait_for("window.kwWarm === true", 60)
        b.call("Page.addScriptToEvaluateOnNewDocument", source=COUNTER.replace("WINDOW_FROM", str(WINDOW[0]))
               .replace("WINDOW_TO", str(WINDOW[1])))
        b.call("Network.enable")
        b.events.clear()
        b.navigate(url)
        b.wait_for("window.kwCountTo !== undefined", 120)
        first, begin, end, counted = b.evaluate(
            "[window.kwFirstFrame, window.kwCountFrom, window.kwCountTo, window.kwCounted]")
        return first, 1000 * counted / (end - begin), fetched_before(b.events, first)
    finally:
        b.close()


def spread(values, digits):
    """Lowest, quartiles (the median between them) and highest."""
    q1, q2, q3 = statistics.quantiles(values, n=4, method="inclusive")
    f = "%%.%df" % digits
    return (f + "  (" + f + " | " + f + " " + f + " | " + f + ")") % (q2, min(values), q1, q3, max(values))


def met(ok):
    return "met" if ok else "NOT met"


def kb(n):
    return "%7.1f" % (n / 1024) if n is not None else "    n/a"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--rounds", type=int, default=15, help="rounds measured, after one thrown away")
    parser.add_argument("--cold", action="store_true", help="no WebGL context made before the page opens")
    parser.add_argument("--also", action="append", default=[], help="NAME=SITE: another build of the site")
    args = parser.parse_args()
    if args.rounds < 2:
        parser.error("--rounds: at least 2, for a spread")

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
        fetched = [{} for _ in pages]
        for r in range(args.rounds + 1):
            for k in range(len(pages)):
                i = (k + r) % len(pages)
                first, rate, got = one_round(urls[i], args.cold)
                if r > 0:  # the first round is the warm-up
                    firsts[i].append(first)
                    rates[i].append(rate)
                    for name, size in got.items():  # a file fetched in any round, at its largest
                        fetched[i][name] = max(size, fetched[i].get(name, 0))

        print("Headless Chromium (SwiftShader), frame cap off, %s; %d interleaved rounds after one thrown away"
              % ("a fresh browser's first WebGL context" if args.cold else "the browser's GPU process up before",
                 args.rounds))
        print("Each: median  (lowest | first quartile, third quartile | highest)")
        print("%-14s %-36s %-36s" % ("", "first frame, ms from navigation", "frames/s, %g to %g s after the first" % (WINDOW[0] / 1000, WINDOW[1] / 1000)))
        for (name, _), f, rt in zip(pages, firsts, rates):
            print("%-14s %-36s %-36s" % (name, spread(f, 0), spread(rt, 1)))
        print()
        ref_first, ref_rate = statistics.median(firsts[0]), statistics.median(rates[0])
        print("Against the minimal page: the ratio of the medians; beside it, the round by round ratios")
        for (name, _), f, rt in list(zip(pages, firsts, rates))[1:]:
            ff = [a / b for a, b in zip(f, firsts[0])]
            rr = [100 * a / b for a, b in zip(rt, rates[0])]
            first_ratio, rate_ratio = statistics.median(f) / ref_first, 100 * statistics.median(rt) / ref_rate
            print("%-14s first frame x%.3f   rounds: %s   goal at most x1.05: %s"
                  % (name, first_ratio, spread(ff, 3), met(first_ratio <= 1.05)))
            print("%-14s frame rate %5.1f %%   rounds: %s   goal at least 95 %%: %s"
                  % ("", rate_ratio, spread(rr, 1), met(rate_ratio >= 95)))
        print()
        print("%-14s %-20s %9s %9s %9s   (KB)" % ("what is sent", "file", "raw", "gzip -9", "brotli"))
        for n, (name, folder) in enumerate(pages):
            rows = sizes(folder)
            for file, raw, gz, br in rows:
                print("%-14s %-20s %9s %9s %9s" % (name, file, kb(raw), kb(gz), kb(br)))
            total = [sum(r[i] for r in rows) if all(r[i] is not None for r in rows) else None for i in (1, 2, 3)]
            print("%-14s %-20s %9s %9s %9s" % (name, "all", kb(total[0]), kb(total[1]), kb(total[2])))
        print()
        print("What the browser fetched before the first frame, served gzip -6, as its network log counts it"
              " (bodies and headers, KB)")
        for n, (name, _) in enumerate(pages):
            total = sum(fetched[n].values())
            goal = "" if n == 0 else "   goal at most 80 KB: %s" % met(total <= 80 * 1024)
            print("%-14s %s = %.1f%s" % (name, ", ".join("%s %.1f" % (f, v / 1024) for f, v in sorted(fetched[n].items())),
                                         total / 1024, goal))
        print()
        print(GOALS)
    finally:
        for server in servers:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
