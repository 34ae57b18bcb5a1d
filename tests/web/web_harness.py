#!/usr/bin/env python3
"""What the browser build's cases share (test_page.py, test_pads_touch.py, test_runs_links.py,
test_site.py): the site served from 127.0.0.1 as a player gets it (with the tests' own pages and
sites beside it), headless Chromium driven through the DevTools protocol (cdp.py), the page's
game held at the states a case needs, and each case's run (main). Checks are made on
screenshots, at screen positions projected as the desktop pixel tests project them.
    test_CONCERN.py CASE    with WEB_SITE (build-web/site/), KWSIM and PNG_PROBE set
Exit status 0 when the case passes."""

import base64
import functools
import http.server
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import zlib

# The cases write nothing into the source tree, byte code included.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, CdpError  # noqa: E402
from gzip_files import send_gzipped  # noqa: E402

WEB = os.environ["WEB_SITE"]
PNG_PROBE = os.environ["PNG_PROBE"]
KWSIM = os.environ["KWSIM"]
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Screenshots go here: the build tree's folder of the case, or a temporary
# folder of the run's own (made by main). Removed when the case ends, passed or
# failed, unless KW_KEEP_TEST_FILES=1 asks to keep them for a look.
WORK = os.environ.get("WORK") or os.path.join(tempfile.gettempdir(), "kw-web-%d" % os.getpid())
KEEP_WORK = os.environ.get("KW_KEEP_TEST_FILES") == "1"
W, H = 1536, 864  # the canvas: 80 % of the 1920x1080 page

BACKDROP, BLACK, TERRAIN = (0, 178, 127), (0, 0, 0), (178, 255, 127)
CRITTER, PLAYER, WHITE = (255, 255, 127), (127, 255, 255), (255, 255, 255)
FULLSCREEN = "document.fullscreenElement === document.querySelector('main')"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def serve():
    """A static file server for the site on a free port of 127.0.0.1, with the tests' own pages."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            # The site from a slow host that compresses: each file gzipped, sent a piece at a time.
            if self.path.startswith(SLOW_GZIP_SITE):
                path = os.path.join(WEB, self.path[len(SLOW_GZIP_SITE):].split("?")[0].split("#")[0])
                if not os.path.isfile(path):
                    return self.send_error(404)
                return send_gzipped(self, path, SLOW_PIECE, SLOW_PAUSE)
            # The site with a run archive configured (none answers: the page only offers it).
            if self.path.startswith(ARCHIVE_SITE):
                if self.path.startswith(ARCHIVE_SITE + "archive-config.js"):
                    self.send_response(200)
                    self.send_header("Content-Type", "text/javascript")
                    self.end_headers()
                    return self.wfile.write(b'window.kwArchiveConfig = { address: "http://127.0.0.1:9" };\n')
                self.path = self.path[len(ARCHIVE_SITE) - 1:]
                return super().do_GET()
            # Sites with a part missing or broken: the same site, its module changed.
            for prefix, module in BROKEN_SITES.items():
                if self.path.startswith(prefix):
                    if self.path.endswith(".wasm") and module is None:
                        return self.send_error(404)
                    if self.path.endswith(".wasm"):
                        self.send_response(200)
                        self.send_header("Content-Type", "application/wasm")
                        self.send_header("Content-Length", str(len(module)))
                        self.end_headers()
                        return self.wfile.write(module)
                    self.path = self.path[len(prefix) - 1:]
                    return super().do_GET()
            if self.path not in TEST_PAGES:
                return super().do_GET()
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(TEST_PAGES[self.path])

    handler = functools.partial(Quiet, directory=WEB)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


FRAMES_RUN = "_kwFramesRun()"
WAITING = "kwPage.state.waiting"
WAITING_SHOWN = "getComputedStyle(document.getElementById('waiting')).display !== 'none'"
LATEST_LINE = "UTF8ToString(_kwRecordingLine())"


def canvas_point(b, fx, fy):
    """A point of the canvas, as parts of its width and height, in CSS pixels of the page."""
    return b.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                      " return [r.left + %g * r.width, r.top + %g * r.height]; })()" % (fx, fy))


def runs_on(b, what, game="window"):
    """The game runs frames: the world moves on (whatever the picture shows, Game Over too)."""
    frames = b.evaluate("%s._kwFramesRun()" % game)
    try:
        b.wait_for("%s._kwFramesRun() > %d" % (game, frames + 5), 10)
    except CdpError:
        raise Failure(what)


def start_game(b, how="click"):
    """A new game waits for its player: the first input, given as a player gives it (a click
    on the canvas, a key the world does not read, or a tap), starts it; then its first frame."""
    b.wait_for(WAITING, 10)
    if how == "click":
        b.click(*canvas_point(b, 0.5, 0.1))
    elif how == "key":
        b.press("Enter")
    elif how == "tap":
        touches(b, {1: canvas_point(b, 0.5, 0.1)})
        touches(b, {})
    b.wait_for("!%s && %s > 0" % (WAITING, FRAMES_RUN), 10)


# The page holds the game still while it is hidden (page.js's holdsGame): no frame runs and
# the world's clock stands still. The one tab of headless Chromium is never hidden, so the
# cases say it is, as the browser says it when the player turns to another tab, to have the
# world stand at the state they need however slow the machine is: kwHoldWhen(test) holds it
# after the first frame whose state (its line, parsed) passes test; kwRunUntil(test) lets a
# held world run on to such a frame; kwRelease() lets it run on. Keys and page changes made
# meanwhile reach the game as ever; the world sees them at its next frame.
HOLD = """(() => {
  if (window.kwHold) return true;
  const hold = window.kwHold = { hidden: false, test: null };
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hold.hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                      get: () => (hold.hidden ? 'hidden' : 'visible') });
  const hide = (hidden) => {
    if (hold.hidden === hidden) return;
    hold.hidden = hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  // Each animation frame, beside the game's: the state of the frame it ran last.
  const look = () => {
    if (!hold.hidden && hold.test && _kwFramesRun() > 0) {
      const line = UTF8ToString(_kwRecordingLine());
      if (line && hold.test(JSON.parse(line))) {
        hold.test = null;
        hide(true);
      }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
  window.kwHoldWhen = (test) => { hold.test = test; return true; };
  window.kwRunUntil = (test) => { hold.test = test; hide(false); return true; };
  window.kwRelease = () => { hold.test = null; hide(false); return true; };
  return true;
})()"""
HELD = "kwHold.hidden"
FIRST_FRAME = "() => true"  # a world held at the first frame it runs


def hold_when(b, test):
    """The world held after its first frame (from now) that passes test (JavaScript, on the
    frame's line parsed): hold_until then waits for it."""
    b.evaluate(HOLD)
    b.evaluate("kwHoldWhen(%s)" % test)


def run_until(b, test, what, timeout=60):
    """The held world let on until a frame passes test; held there again. Its line, parsed."""
    b.evaluate("kwRunUntil(%s)" % test)
    return hold_until(b, what, timeout)


def hold_until(b, what, timeout=60):
    try:
        b.wait_for(HELD, timeout)
    except CdpError:
        raise Failure("%s: the world never got there (%s)" % (what, b.evaluate(LATEST_LINE)[:300]))
    return json.loads(b.evaluate(LATEST_LINE))


class Page:
    def __init__(self, browser, url, page="index.html", start="click", settle=0.4, hold=None):
        """The page loaded; its game started by the first input `start` (None: left waiting).
        With `hold` (a test for hold_when) the world is held at the first frame that passes
        it, instead of running on for `settle` seconds."""
        self.b = browser
        self.shots = 0
        browser.navigate(url + page)
        browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true", 30)
        if hold:
            hold_when(browser, hold)
        if start:
            start_game(browser, start)
            if hold:
                self.line = hold_until(browser, "the game's start")
            else:
                browser.pump(settle)
        self.measure()

    def measure(self):
        """The canvas's place on the screenshots (device pixels) and its drawing buffer's size."""
        rect = self.b.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(), d = devicePixelRatio;"
                               " return [r.left * d, r.top * d, Module.canvas.width, Module.canvas.height,"
                               " r.width, r.height, d]; })()")
        self.left, self.top = round(rect[0]), round(rect[1])
        self.size = [int(rect[2]), int(rect[3])]
        self.css_size = rect[4:6]
        self.ratio = rect[6]

    def shot(self, name):
        self.shots += 1
        self.last = self.b.screenshot(os.path.join(WORK, "%02d-%s.png" % (self.shots, name)))
        return self.last

    def probe(self, *args):
        return subprocess.run([PNG_PROBE, self.last] + [str(a) for a in args], capture_output=True, text=True,
                              check=True).stdout.strip()

    def count(self, x0, y0, x1, y1, colour, tolerance=3):
        """Pixels of the canvas rectangle (canvas coordinates) within tolerance of colour."""
        return int(self.probe("count", self.left + x0, self.top + y0, self.left + x1, self.top + y1, *colour,
                              tolerance))

    def at(self, world_x, world_y, scroll=0.0):
        """Where a point of the world plane lands on the canvas, as the projection puts it."""
        w, h = self.size
        f = 1 / math.tan(math.radians(22.5))
        nx = f / (w / h) * (world_x + scroll) / 10
        ny = f * world_y / 10
        return int((nx + 1) / 2 * w), h - 1 - int((ny + 1) / 2 * h)

    def world_x_at(self, x):
        """The world x that the canvas column x shows (scroll 0)."""
        w, h = self.size
        return (2 * (x + 0.5) / w - 1) * 10 * math.tan(math.radians(22.5)) * w / h

    def colour_at(self, world_x, world_y, colour, what, scroll=0.0):
        x, y = self.at(world_x, world_y, scroll)
        got = self.probe("pixel", self.left + x, self.top + y)
        check(self.count(x, y, x + 1, y + 1, colour) == 1, "%s at (%d, %d) is %s, not %s" % (what, x, y, got, colour))


# Touch: a landscape phone (960x540 CSS pixels at a ratio of 2: the canvas's drawing
# buffer is W x H, as on the 1920x1080 page).
PHONE = dict(width=960, height=540, deviceScaleFactor=2, mobile=True)


def touch_page(b, url, touch=True, hold=None, **metrics):
    b.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)
    b.call("Emulation.setDeviceMetricsOverride", **dict(PHONE, **metrics))
    p = Page(b, url, start="tap" if touch else "click", settle=0, hold=hold)
    p.controls = b.evaluate("Object.fromEntries(['pad', 'jump', 'fire'].map((id) => {"
                            " const r = document.getElementById(id).getBoundingClientRect();"
                            " return [id, [r.left + r.width / 2, r.top + r.height / 2, r.width / 2]]; }))")
    return p


def touches(b, points):
    """Fingers down (or moved) at these points, {id: (x, y)}; the rest lifted."""
    b.call("Input.dispatchTouchEvent", type="touchStart" if points else "touchEnd",
           touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in sorted(points.items())])


# The world's keys a couple of frames on, when the game has read its pads (and touch) again.
HELD_AFTER_FRAMES = """new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() =>
  requestAnimationFrame(() => resolve(_kwHeldGameKeys())))))"""


def game_followed(b):
    """The game has taken the browser's change of fullscreen (its window made anew) and drawn
    in its new window."""
    b.wait_for("!kwPage.state.fullscreenToggle", 10)
    b.evaluate(HELD_AFTER_FRAMES)


# Pages of the tests' own, served beside the site: the game in a small frame, in a frame
# sandboxed without allow-same-origin, in one sandboxed without allow-modals (confirm()
# answers No there, unasked), and in one that is not allowed fullscreen.
TEST_PAGES = {
    "/test-small-frame.html": b"""<!doctype html><html><body style="margin:0">
<iframe id="game" src="index.html" allow="fullscreen" style="border:0; width:800px; height:450px"></iframe>
</body></html>""",
    "/test-sandboxed.html": b"""<!doctype html><html><body style="margin:0">
<iframe id="game" src="index.html" sandbox="allow-scripts" style="border:0; width:1600px; height:900px"></iframe>
</body></html>""",
    "/test-frame.html": b"""<!doctype html><html><body style="margin:0">
<iframe id="game" src="index.html" sandbox="allow-scripts allow-same-origin" allow="fullscreen"
        style="border:0; width:1600px; height:900px"></iframe></body></html>""",
    "/test-no-fullscreen-frame.html": b"""<!doctype html><html><body style="margin:0">
<iframe id="game" src="index.html" allow="fullscreen 'none'" style="border:0; width:1600px; height:900px"></iframe>
</body></html>""",
}


# The buttons and links that a player can see, by their words.
LIVE_BUTTONS = """[...document.querySelectorAll('button, a, [role=button]')]
  .filter((e) => e.checkVisibility({ visibilityProperty: true })).map((e) => e.textContent.trim() || e.id)"""
BROKEN_SITES = {"/no-wasm/": None, "/broken-wasm/": b"\0asm\1\0\0\0 this is no module"}


def inside(box, view):
    return box[0] >= -0.5 and box[1] >= -0.5 and box[2] <= view[0] + 0.5 and box[3] <= view[1] + 0.5


ARCHIVE_SITE = "/with-archive/"
# The slow host's pieces: 4 KB every 10 ms, about 400 KB/s.
SLOW_GZIP_SITE, SLOW_PIECE, SLOW_PAUSE = "/slow-gzip/", 4096, 0.01


# Gamepads for the page to read, scripted before it loads: navigator.getGamepads
# gives these, in the standard layout (buttons 0 south ... 8 back, 9 start, 12-15
# the D-pad; axes 0 and 1 the left stick; buttons 6 and 7 the triggers' values).
PADS = """window.kwTestPads = [];
navigator.getGamepads = () => kwTestPads.slice();
const padEvent = (type, pad) => { const e = new Event(type); e.gamepad = pad; window.dispatchEvent(e); };
window.kwPlugPad = (index, mapping) => {
  kwTestPads[index] = { id: 'Test pad ' + index, index: index, connected: true, mapping: mapping,
                        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })), axes: [0, 0, 0, 0] };
  padEvent('gamepadconnected', kwTestPads[index]);
  return true;
};
window.kwUnplugPad = (index) => {
  const pad = kwTestPads[index];
  pad.connected = false;
  kwTestPads[index] = null;
  padEvent('gamepaddisconnected', pad);
  return true;
};
window.kwSetPad = (index, pressed, axes) => {
  const pad = kwTestPads[index];
  pad.buttons.forEach((b, i) => { b.pressed = pressed.includes(i); b.value = b.pressed ? 1 : 0; });
  pad.axes = axes.concat([0, 0]);
  return true;
};
// The world's keys a couple of frames on, when the game has read its pads again.
window.kwHeldAfterFrames = () => new Promise((resolve) =>
  requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => resolve(_kwHeldGameKeys())))));
"""
RUN_KIND = "kwRuns.state.kind"


def kwsim(path):
    """What kwsim --final prints for a file: (status, standard output, standard error)."""
    done = subprocess.run([KWSIM, "--final", path], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


GAME_OVER = "JSON.parse(%s).gameOver" % LATEST_LINE


def element_centre(b, selector):
    return b.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))


DESKTOP = dict(width=1920, height=1080, deviceScaleFactor=1, mobile=False)


def desktop(b):
    b.call("Emulation.setTouchEmulationEnabled", enabled=False)
    b.call("Emulation.setDeviceMetricsOverride", **DESKTOP)


def drop_file(b, path):
    x, y = b.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    data = {"items": [], "files": [path], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        b.call("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)


def packed_link(url, script):
    """A link made as the page makes one, of any script."""
    data = base64.urlsafe_b64encode(zlib.compress(script.encode())).decode().rstrip("=")
    return url + "index.html#run=" + data


# A steady clock for the pages: each animation frame moves performance.now() on by
# exactly 1/60 s (or another rate: main's rates), so that the world steps 1/60 s a frame
# however slowly a loaded machine draws. (The world's rules hold for any frame time, but a long one changes what happens:
# a player landing in a frame of 0.07 s or more can fall through the floor, a critter
# can pass through a wall of bullets.) The page's waits are timed on it too. Without it:
# the case that times the page's wait for its player in real seconds, and the one that
# watches recordings at their pace (a recording's frames bring their own times).
STEADY_CLOCK = """(() => {
  let now = performance.now();
  performance.now = () => now;
  window.kwClockStill = 0;  // frames to come that the clock does not move on (a case sets it)
  const tick = () => {
    if (window.kwClockStill > 0) window.kwClockStill--; else now += 1000 / FRAMES_A_SECOND;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
})();"""


def main(cases, real_clock=(), rates=None, flags=None):
    """The case named on the command line (one of `cases`, by their names) in a fresh browser,
    on the site served here: on the steady clock (at `rates`' frames a second for a case named
    there, else 60) unless the case is one of `real_clock`, with Chromium's own `flags` for it.
    The exit status: 0 when the case passes, 1 when it fails, 2 for a wrong command line."""
    rates, flags = rates or {}, flags or {}
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        print("usage: %s %s" % (os.path.basename(sys.argv[0]), "|".join(cases)), file=sys.stderr)
        return 2
    os.makedirs(WORK, exist_ok=True)
    server, url = serve()
    browser = Browser(flags=flags.get(sys.argv[1], ()))
    passed = False
    try:
        if sys.argv[1] not in real_clock:
            browser.call("Page.addScriptToEvaluateOnNewDocument",
                         source=STEADY_CLOCK.replace("FRAMES_A_SECOND", str(rates.get(sys.argv[1], 60))))
        cases[sys.argv[1]](browser, url)
        passed = True
    except (Failure, CdpError) as e:
        print("FAIL: %s" % e, file=sys.stderr)
        shots = sorted(os.listdir(WORK))
        if shots and KEEP_WORK:
            print("  last screenshot: %s" % os.path.join(WORK, shots[-1]), file=sys.stderr)
        elif shots:
            print("  (KW_KEEP_TEST_FILES=1 keeps the screenshots)", file=sys.stderr)
        logs = [e["params"]["args"][0].get("value") for e in browser.events
                if e["method"] == "Runtime.consoleAPICalled" and e["params"]["args"]]
        for line in [l for l in logs if l and not l.startswith(("WARNING", "TODO"))][-10:]:
            print("  console: %s" % line, file=sys.stderr)
        return 1
    finally:
        browser.close()
        server.shutdown()
        if not KEEP_WORK:
            shutil.rmtree(WORK, ignore_errors=True)
    return 0
