"""Records a real session of the game's page for the main board's frame-time rule: the
browser build's site in headless Chromium, the page's real counter (performance.now()),
keys sent as the browser's key events with random, person-like holds and gaps (seeded):

  python3 tests/runs/recordings/record_page.py build-web/site OUT.replay SECONDS SEED HZ [--tab] [--resize]

HZ 60: Chromium's own animation frames (headless Chromium gives 60 a second, and has no
flag for another rate). 120 or 144: the frame cap off (--disable-frame-rate-limit
--disable-gpu-vsync), each animation frame handed to the page at the next 1/HZ s of the
real clock, as a display of that rate hands them. --tab: the page hidden and shown again
(another tab brought to the front, and back) a third of the way; --resize: the window
resized two thirds of the way; --phone: a phone held sideways (844x390 at 3 device pixels a
pixel, touch) whose processor is 6 times slower (Chromium's CPU throttling)."""

import functools
import http.server
import os
import random
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
from cdp import Browser  # noqa: E402

# The display's refresh: callbacks wait for the next boundary of the real clock.
PACED = """(() => {
  const period = 1000 / %d, pending = [];
  let timer = null, boundary = 0;
  const fire = () => {
    timer = null;
    const now = performance.now(), due = pending.splice(0);
    for (const [, cb] of due) cb(now);
  };
  let next = 1;
  window.requestAnimationFrame = (cb) => {
    pending.push([next, cb]);
    if (!timer) {
      // The next refresh after the last one handed out (the clock reads in steps of 0.1 ms,
      // so a timer can fire a moment before its boundary by the clock).
      boundary = Math.max(Math.floor(performance.now() / period) + 1, boundary + 1);
      timer = setTimeout(fire, Math.max(0, boundary * period - performance.now()));
    }
    return next++;
  };
  window.cancelAnimationFrame = (id) => {
    const at = pending.findIndex(([n]) => n === id);
    if (at >= 0) pending.splice(at, 1);
  };
})();"""


def main():
    site, out, seconds, seed, hz = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    flags = set(sys.argv[6:])
    rng = random.Random(seed)

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    b = Browser(flags=() if hz == 60 else ("--disable-frame-rate-limit", "--disable-gpu-vsync"))
    try:
        if hz != 60:
            b.call("Page.addScriptToEvaluateOnNewDocument", source=PACED % hz)
        if "--phone" in flags:
            b.call("Emulation.setDeviceMetricsOverride", width=844, height=390, deviceScaleFactor=3, mobile=True)
            b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            b.call("Emulation.setCPUThrottlingRate", rate=6)
        b.navigate("http://127.0.0.1:%d/index.html" % server.server_address[1])
        b.wait_for("typeof Module !== 'undefined' && Module.calledRun === true && kwPage.state.waiting", 30)
        r = b.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left + r.width / 2,"
                       " r.top + r.height / 10]; })()")
        b.click(*r)
        b.wait_for("_kwFramesRun() > 0", 10)
        events = []
        if "--tab" in flags:
            events.append((seconds / 3, "tab"))
        if "--resize" in flags:
            events.append((2 * seconds / 3, "resize"))
        held = set()

        def key(down, code):
            (b.hold if down else b.release)(code)
            (held.add if down else held.discard)(code)

        begin = time.monotonic()
        key(True, "ArrowRight")
        while time.monotonic() - begin < seconds:
            if events and time.monotonic() - begin >= events[0][0]:
                what = events.pop(0)[1]
                if what == "tab":
                    other = b.call("Target.createTarget", session=False, url="about:blank")["targetId"]
                    b.call("Target.activateTarget", session=False, targetId=other)
                    b.pump(1.0)
                    hidden = b.evaluate("document.visibilityState")
                    b.call("Target.closeTarget", session=False, targetId=other)
                    b.call("Page.bringToFront")
                    print("while the other tab was in front the page was %s" % hidden)
                else:
                    b.call("Emulation.setDeviceMetricsOverride", width=1280, height=720, deviceScaleFactor=1,
                           mobile=False)
            choice = rng.random()
            if choice < 0.35:
                key(True, "Space"), time.sleep(rng.uniform(0.05, 0.2)), key(False, "Space")
            elif choice < 0.6:
                key(True, "ControlLeft"), time.sleep(rng.uniform(0.04, 0.15)), key(False, "ControlLeft")
            elif choice < 0.75:
                k = rng.choice(["ArrowUp", "ArrowDown"])
                key(True, k), time.sleep(rng.uniform(0.1, 0.6)), key(False, k)
            else:
                key("ArrowRight" not in held, "ArrowRight")
            # time.sleep, not pump: a pump waits for the browser's messages a fifth of a second at least.
            time.sleep(rng.expovariate(1 / 0.25))
        for code in list(held):
            key(False, code)
        text = b.evaluate("UTF8ToString(_kwRecording(), _kwRecordingSize())")
        with open(out, "w") as f:
            f.write(text)
    finally:
        b.close()
        server.shutdown()


if __name__ == "__main__":
    main()
