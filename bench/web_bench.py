#!/usr/bin/env python3
"""web_bench.py SITE: the browser build's site (build-web/site/) in headless Chromium (SwiftShader):
the frames the game draws per second over 5 s, the time from the start of the
page's loading to the first frame drawn, and the size of what a player
downloads (as is and gzipped). Figures, not tests."""

import gzip
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
os.environ.setdefault("PNG_PROBE", "-")
os.environ.setdefault("KWSIM", "-")
os.environ["WEB_SITE"] = os.path.abspath(sys.argv[1])
import test_web  # noqa: E402
from cdp import Browser  # noqa: E402

# Counts the animation frames the page asks for once the game runs (each is one
# pass of the game's loop), and notes when the first of them ran.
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


def main():
    server, url = test_web.serve()
    rates, firsts = [], []
    for _ in range(3):
        b = Browser()
        try:
            b.call("Page.addScriptToEvaluateOnNewDocument", source=COUNTER)
            b.navigate(url + "index.html")
            b.wait_for("window.kwFrames > 0", 30)
            firsts.append(b.evaluate("window.kwFirstFrame"))
            start_frames, start = b.evaluate("window.kwFrames"), time.time()
            b.pump(5)
            rates.append((b.evaluate("window.kwFrames") - start_frames) / (time.time() - start))
        finally:
            b.close()
    server.shutdown()
    web = os.environ["WEB_SITE"]
    files = ["index.html", "index.js", "index.wasm", "icon.png"]
    raw = sum(os.path.getsize(os.path.join(web, f)) for f in files)
    packed = sum(len(gzip.compress(open(os.path.join(web, f), "rb").read(), 9)) for f in files)
    rates.sort()
    firsts.sort()
    print("frames per second       %8.1f   (median of 3 runs of 5 s)" % rates[1])
    print("first frame drawn after %8.0f ms (from the start of loading; median of 3)" % firsts[1])
    print("download                %8.0f KB (%.0f KB gzipped): %s" % (raw / 1024, packed / 1024, ", ".join(files)))


if __name__ == "__main__":
    main()
