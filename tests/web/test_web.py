#!/usr/bin/env python3
"""The browser build in headless Chromium, driven through the DevTools
protocol (tests/web/cdp.py), served from 127.0.0.1 as a player gets it.
    test_web.py CASE    with WEB_SITE (build-web/site/), KWSIM and PNG_PROBE set
Checks are made on screenshots, at screen positions projected as the desktop
pixel tests project them. Exit status 0 when the case passes."""

import base64
import functools
import hashlib
import http.server
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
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
WORK = os.environ.get("WORK")
KEEP_WORK = os.environ.get("KW_KEEP_TEST_FILES") == "1"
W, H = 1536, 864  # the canvas: 80 % of the 1920x1080 page

BACKDROP, BLACK, TERRAIN = (0, 178, 127), (0, 0, 0), (178, 255, 127)
CRITTER, PLAYER, WHITE = (255, 255, 127), (127, 255, 255), (255, 255, 255)
FULLSCREEN = "document.fullscreenElement === document.querySelector('main')"
# Notes each navigator.keyboard.lock call's codes in window.kwLocked, and lets it through.
LOCK_RECORDER = """window.kwLocked = [];
const lock = navigator.keyboard.lock.bind(navigator.keyboard);
navigator.keyboard.lock = (codes) => { kwLocked.push(codes); return lock(codes); }; true"""
QUESTION = "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?"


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


# --- the cases ---

def console_said(b):
    """What the page said on the console (its errors, warnings and logs), its uncaught
    exceptions and the browser's own errors about it (a request that failed), so far."""
    said = []
    for e in b.events:
        if e["method"] == "Runtime.consoleAPICalled":
            said.append("%s: %s" % (e["params"]["type"], " ".join(str(a.get("value", a.get("description")))
                                                                    for a in e["params"]["args"])))
        elif e["method"] == "Runtime.exceptionThrown":
            said.append("exception: %s" % e["params"]["exceptionDetails"].get("text"))
        elif e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] in ("error", "warning"):
            said.append("%s: %s" % (e["params"]["entry"]["level"], e["params"]["entry"]["text"]))
    return said


def case_page(b, url):
    """The canvas at 80 % of the page; backdrop, corridor, terrain, the player, the critters
    (the world held at its first frame, the two critters of the first spawn in it). A normal
    load and start say nothing on the console: a host that watches for errors sees none."""
    b.call("Log.enable")
    p = Page(b, url, hold=FIRST_FRAME)
    said = console_said(b)
    check(not said, "the console on a normal load: %s" % said)
    check(p.size == [W, H], "the canvas is %dx%d, not 1536x864" % tuple(p.size))
    check(p.line["player"]["alive"] and len(p.line["critters"]) == 2, "the first frame is not the start: %s" % p.line)
    p.shot("start")
    p.colour_at(0, 3.9, BACKDROP, "the backdrop above the corridor")
    p.colour_at(0, -3.9, BACKDROP, "the backdrop below the corridor")
    p.colour_at(-2, 1.0, BLACK, "the empty corridor")
    p.colour_at(0, -3.15, TERRAIN, "the floor")
    p.colour_at(1.2, 1.75, TERRAIN, "an upper ledge")
    check(p.count(0, 0, W, H, PLAYER) > 2000, "no player on the canvas")
    check(p.count(0, 0, W, H, CRITTER) > 2 * 2000, "not two critters on the canvas after the first spawn")


def case_scroll(b, url):
    """The view follows the player: after shooting the first critter (Ctrl held until the
    world has one critter left), Right and Space until the view has scrolled half a unit; the
    world held there for the picture."""
    p = Page(b, url, hold=FIRST_FRAME)
    p.shot("before")
    x, y = p.at(-1.6 - 0.08, 2.45)
    check(p.count(x, y, x + 1, y + 1, BLACK) == 1, "the corridor left of the upper step is not black")
    b.hold("ControlLeft")
    shot = run_until(b, "(s) => s.critters.length < 2 || !s.player.alive", "the first critter shot")
    check(shot["player"]["alive"], "the player died before it shot the first critter: %s" % shot["player"])
    b.hold("ArrowRight", "Space")
    line = run_until(b, "(s) => s.scrollX < -0.5 || !s.player.alive", "the view scrolled")
    p.shot("after")
    b.release("ArrowRight", "Space", "ControlLeft")
    check(line["player"]["alive"], "the player died on the way: %s" % line["player"])
    check(p.count(0, 0, W, H, BACKDROP) < 400000, "the view jumped away: the player died")
    check(p.count(x, y, x + 1, y + 1, TERRAIN) == 1, "the upper step did not move left on the screen")


def case_game_over(b, url):
    """The player, jumping on the spot, is killed by the critters: "Game Over" in black strokes,
    one device pixel wide at a ratio of 1, and one page pixel wide at 3.
    (An idle player can outlive a loaded machine's long frames: a critter falls through the floor.)"""
    p = Page(b, url)
    b.hold("Space")
    b.wait_for(GAME_OVER, 120)
    b.release("Space")
    b.pump(0.3)
    p.shot("dead")
    check(p.count(500, 300, 1100, 450, BLACK) > 300, "no \"Game Over\" strokes")
    check(p.count(0, 0, 300, H, BACKDROP) > 200000, "the left of the canvas is not backdrop")
    # On a phone's screen of 3 device pixels to the page's pixel the strokes are as wide as
    # that (the letters' size follows the canvas's height): not a hairline of one device pixel.
    strokes = p.count(0, 0, W, H, BLACK) / H
    b.call("Emulation.setDeviceMetricsOverride", width=844, height=390, deviceScaleFactor=3, mobile=True)
    b.wait_for("Module.canvas.width === %d" % int(844 * 3 * 0.8), 10)
    b.evaluate(AFTER_PASSES)
    p.measure()
    p.shot("dead-at-3x")
    wide = p.count(0, 0, p.size[0], p.size[1], BLACK) / p.size[1]
    check(wide > 2.4 * strokes, "at 3x the strokes of \"Game Over\" are %.2f times as wide as at 1x, not 3"
          % (wide / strokes))


def dimmed(colour):
    """A colour under the waiting words' shade (black at 45 %)."""
    return tuple(round(v * 0.55) for v in colour)


def waiting_picture(p, what):
    """The world's picture at its start, dimmed under the waiting words: the corridor, its
    terrain and the player in it, not a black canvas (nor the ended game's picture)."""
    p.measure()
    p.shot(what.replace(" ", "-"))
    w, h = p.size
    area = w * h
    counts = {name: p.count(0, 0, w, h, colour) for name, colour in
              [("terrain", dimmed(TERRAIN)), ("backdrop", dimmed(BACKDROP)), ("player", dimmed(PLAYER)),
               ("corridor", BLACK)]}
    check(counts["terrain"] > area / 10 and counts["backdrop"] > area / 20 and counts["corridor"] > area / 5
          and counts["player"] > area / 2000, "%s: the waiting page's picture is not the world at its start: %s"
          % (what, counts))


def case_wait(b, url):
    """A new game waits for its player: a page left untouched for 10 s says so over the canvas,
    has recorded no frame and offers nothing to save, and shows the world's picture at its
    start under the words, also after a resize; the first key starts the clock with the
    player at its start, and from there the world runs (a player jumping on the spot meets
    the critters: an idle one can outlive a loaded machine's long frames, a critter falling
    through the floor). New game waits again, over the new world's picture."""
    p = Page(b, url, start=None)
    check(b.evaluate(WAITING_SHOWN), "the page does not say that the game waits")
    check("to start" in b.evaluate("document.getElementById('waiting').textContent"), "the waiting words are missing")
    b.pump(10)
    check(b.evaluate(FRAMES_RUN) == 0 and b.evaluate("_kwRecordingSize()") == 0,
          "frames were recorded before the player came")
    check(b.evaluate("document.querySelector('#runs .save-run').hidden"), "Save is offered before any game")
    check(b.evaluate("kwPage.heldSeconds()") >= 10, "the page did not hold the game while it waited")
    waiting_picture(p, "the page opened")
    for width, height in [(1000, 700), (1920, 1080)]:
        b.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
        b.wait_for("Module.canvas.width === %d" % int(0.8 * width), 10)
        b.evaluate(AFTER_PASSES)
        waiting_picture(p, "resized to %dx%d" % (width, height))
    check(b.evaluate(FRAMES_RUN) == 0, "frames ran while the page waited")
    hold_when(b, FIRST_FRAME)  # the first frame, held for its picture
    b.press("Enter")
    line = hold_until(b, "the first frame after the key")
    check(not b.evaluate(WAITING_SHOWN), "the page still says that the game waits")
    p.shot("first-frame")
    check(p.count(200, 0, 320, H, PLAYER) > 2000, "the player is not at the start after the wait")
    check(line["frame"] == 1 and line["player"]["alive"] and not line["gameOver"],
          "the game was not at its start at its first frame: %s" % line)
    b.evaluate("kwRelease()")
    b.hold("Space")  # the clock runs from the first key: to Game Over
    b.wait_for(GAME_OVER, 120)
    b.release("Space")
    b.press("Escape")
    b.wait_for("document.body.classList.contains('ended')", 10)
    first = b.evaluate(LATEST_LINE)
    b.click(*b.evaluate("(() => { const r = document.querySelector('#ended .new-game').getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
    b.wait_for("%s === 'game'" % RUN_KIND, 10)
    b.pump(0.5)
    check(b.evaluate(WAITING) and b.evaluate(WAITING_SHOWN) and b.evaluate(FRAMES_RUN) == 0,
          "New game does not wait for its player")
    waiting_picture(p, "after New game")
    check(b.evaluate(LATEST_LINE) == first, "the first game's line is gone before the second game began")
    start_game(b, "key")


def case_keys(b, url):
    """The game's keys are the game's: the page's default action is prevented for each (the
    world held meanwhile, at its first frame). Held down, Right walks the player."""
    p = Page(b, url, hold=FIRST_FRAME)
    b.evaluate("window.kwSeen = {}; window.addEventListener('keydown', (e) => { kwSeen[e.code] = e.defaultPrevented; });"
               " window.scrollTo(0, 0); true")
    codes = ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", "KeyW", "KeyA", "KeyS", "KeyD", "Space",
             "ControlLeft", "ControlRight"]
    for code in codes:
        b.press(code)
    b.pump(0.3)
    seen = b.evaluate("kwSeen")
    for code in codes:
        check(code in seen, "%s never reached the page" % code)
        check(seen[code], "%s kept its default action on the page" % code)
    check(b.evaluate("window.scrollY") == 0, "the page scrolled")
    # Held down, they reach the world: Right walks the player from its start
    # (x 236 to 309 on the canvas) to the foot of the first step, where the world is held.
    p.shot("before-right")
    check(p.count(200, 0, 320, H, PLAYER) > 2000, "the player is not at the start")
    b.hold("ArrowRight")
    line = run_until(b, "(s) => s.player.touchRight || !s.player.alive", "the player at the first step")
    b.release("ArrowRight")
    p.shot("after-right")
    check(line["player"]["alive"], "the player died on its way to the first step: %s" % line["player"])
    check(p.count(200, 0, 330, H, PLAYER) < 500 and p.count(330, 0, 700, H, PLAYER) > 2000,
          "the player did not walk right while Right was held")


# Page sizes in CSS pixels and device pixel ratios, one after the other in one game.
PAGE_SIZES = [(1000, 700, 1), (600, 1000, 1), (1000, 700, 2), (1920, 1080, 1)]
CENTRE_LINE = (204, 204, 204)
# Vertical edges of the picture at scroll 0: (world x, world y, colour left, colour right).
EDGES = [(-6.5, 1.0, BACKDROP, BLACK),      # the corridor's left end
         (-1.6, 2.45, BLACK, TERRAIN),      # the upper step's left end
         (4.0, -2.45, TERRAIN, BLACK)]      # the lower step's right end


def case_resize(b, url):
    """The canvas follows the page's size and pixel ratio: 80 % of the page, the drawing buffer
    in device pixels, the whole canvas drawn with the projection of its new shape, the help line
    in view, and the centre line 1 device pixel wide. The world is held at its start (its
    first frame) and let on one frame at each size, to draw it, so that the player stands
    where the edges are whatever time the machine takes to resize."""
    p = Page(b, url, hold=FIRST_FRAME)
    for width, height, ratio in PAGE_SIZES:
        row = "%dx%d at %g" % (width, height, ratio)
        b.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
               mobile=False)
        buffer = [int(width * ratio * 0.8), int(height * ratio * 0.8)]
        b.wait_for("Module.canvas.width === %d && Module.canvas.height === %d" % tuple(buffer), 10)
        frames = b.evaluate(FRAMES_RUN)
        state = run_until(b, "() => _kwFramesRun() > %d" % frames, "%s: a frame drawn" % row)
        check(state["player"]["alive"] and state["scrollX"] == 0, "%s: the player is not at its start: %s"
              % (row, state))
        p.measure()
        p.shot("%dx%d-%g" % (width, height, ratio))
        check([round(v * ratio) for v in p.css_size] == buffer,
              "%s: the canvas takes %s CSS pixels for a buffer of %s" % (row, p.css_size, buffer))
        check(abs(p.css_size[0] - 0.8 * width) < 1 and abs(p.css_size[1] - 0.8 * height) < 1,
              "%s: the canvas is %s, not 80 %% of the page" % (row, p.css_size))
        help_box = b.evaluate("(() => { const r = document.getElementById('help').getBoundingClientRect();"
                              " return [r.left, r.top, r.right, r.bottom]; })()")
        check(help_box[0] >= 0 and help_box[2] <= width and help_box[3] <= height,
              "%s: the help line %s is not inside the page" % (row, help_box))
        w, h = p.size
        for y in (3.9, -3.9):
            _, row_y = p.at(0, y)
            check(p.count(0, row_y, w, row_y + 1, BACKDROP) == w,
                  "%s: the backdrop at y %g does not span the canvas" % (row, y))
        delta = 4 * 2 * math.tan(math.radians(22.5)) * 10 / h  # 4 pixels, in world units
        for x, y, left, right in EDGES:
            if not p.world_x_at(0) + delta < x < p.world_x_at(w - 1) - delta:
                continue  # outside the view at this shape
            p.colour_at(x - delta, y, left, "%s: left of the edge at x %g" % (row, x))
            p.colour_at(x + delta, y, right, "%s: right of the edge at x %g" % (row, x))
        # The centre line (a GL line, 1 pixel wide) in two columns of the corridor.
        _, line = p.at(0, 0)
        for column in (w // 4, w // 2):
            check(p.count(column, line - 6, column + 1, line + 7, CENTRE_LINE) == 1,
                  "%s: the centre line in column %d is not 1 device pixel wide" % (row, column))
    # A page too short for the picture and its text: the canvas takes the page's height, to the
    # device pixel, at each height (every 13th CSS pixel from 300 to 548, at ratios 1 and 2.5).
    for ratio, heights in [(1, range(300, 549, 13)), (2.5, range(300, 549, 41))]:
        for height in heights:
            b.call("Emulation.setDeviceMetricsOverride", width=1000, height=height, deviceScaleFactor=ratio, mobile=False)
            b.wait_for("innerHeight === %d && Module.canvas.width === %d" % (height, int(1000 * ratio * 0.8)), 10)
            b.evaluate(AFTER_PASSES)
            got = b.evaluate("[Module.canvas.height, Math.round(innerHeight * devicePixelRatio),"
                             " Module.canvas.getBoundingClientRect().height, document.body.classList.contains('compact')]")
            check(got[3] and got[0] == got[1] and abs(got[2] - height) < 1 / ratio,
                  "a %d px page at %g: the canvas is %d device pixels high (%g CSS), not %d" % (height, ratio, got[0], got[2],
                                                                                            got[1]))
    b.evaluate("kwRelease()")
    runs_on(b, "the game did not run on after the resizes")
    check(not b.evaluate("document.body.classList.contains('ended')"), "the game ended")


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


# (what, the fingers, what the player does: the fingers are held until the world shows it)
TOUCH_ROWS = [
    ("the pad's right side", ["pad-right"], {"walks"}),
    ("fire", ["fire"], {"fires"}),
    ("pad, jump and fire together", ["pad-right", "jump", "fire"], {"walks", "jumps", "fires"}),
]
FINGER_KEYS = {"pad-right": "right", "jump": "space", "fire": "ctrl"}
STEP_FACE = -3.0  # the first step's left face, in the world


# The world's keys a couple of frames on, when the game has read its pads (and touch) again.
HELD_AFTER_FRAMES = """new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() =>
  requestAnimationFrame(() => resolve(_kwHeldGameKeys())))))"""

# (what, the fingers: (control, x, y) with x and y on the pad as parts of its radius, right
# and down; whether a key is pressed on the keyboard meanwhile, the keys the world sees)
TOUCH_KEY_ROWS = [
    ("the pad's centre", [("pad", 0.1, -0.1)], False, []),
    ("the pad's right", [("pad", 0.8, 0)], False, ["right"]),
    ("the pad's top: aims up", [("pad", 0, -0.8)], False, ["up"]),
    ("the pad's bottom", [("pad", 0, 0.8)], False, ["down"]),
    ("the pad's upper right", [("pad", 0.6, -0.6)], False, ["right", "up"]),
    ("the pad's lower left", [("pad", -0.6, 0.6)], False, ["down", "left"]),
    ("jump and fire", [("jump", 0, 0), ("fire", 0, 0)], False, ["ctrl", "space"]),
    ("fire, then a key that hides the controls", [("fire", 0, 0)], True, []),
]


def case_touch_keys(b, url):
    """Each place on the touch pad holds the keys of its direction (the stick's eight sectors),
    Jump and Fire theirs; a key pressed meanwhile hides the controls and lets go of their keys."""
    for what, fingers, key, keys in TOUCH_KEY_ROWS:
        p = touch_page(b, url)
        points = {}
        for i, (control, x, y) in enumerate(fingers):
            centre_x, centre_y, radius = p.controls[control]
            points[i + 1] = (centre_x + x * radius, centre_y + y * radius)
            touches(b, points)
        if key:
            b.press("ArrowLeft")
        mask = b.evaluate(HELD_AFTER_FRAMES)
        held = sorted(name for name, bit in KEY_BITS.items() if mask & bit)
        touches(b, {})
        check(held == sorted(keys), "%s: the world sees %s, not %s" % (what, held, sorted(keys)))


def recorded_keys(b, since):
    """The keys the world held in each frame recorded after `since` (a size of the recording)."""
    text = b.evaluate("UTF8ToString(_kwRecording() + %d, _kwRecordingSize() - %d)" % (since, since))
    return [set(line.split()[2:]) for line in text.splitlines() if line.startswith("frame ")]


def case_touch(b, url):
    """Touch controls hold the game's keys: the pad's right side walks the player (to the foot
    of the first step), Jump gets it over the step, Fire fires; several fingers at once. The
    fingers are held until the world shows what they do (or 60 s), and the recording says which
    keys it held meanwhile. The page does not scroll or zoom meanwhile."""
    for what, fingers, does in TOUCH_ROWS:
        p = touch_page(b, url, hold=FIRST_FRAME)
        start = p.line["player"]
        check(start["alive"] and start["x"] == world_start()["x"], "%s: the player is not at the start: %s"
              % (what, start))
        b.evaluate("kwRelease()")
        since = b.evaluate("_kwRecordingSize()")
        places = {"pad-right": (p.controls["pad"][0] + 0.8 * p.controls["pad"][2], p.controls["pad"][1]),
                  "jump": p.controls["jump"][:2], "fire": p.controls["fire"][:2]}
        points = {}
        for i, finger in enumerate(fingers):  # one finger after the other, all held
            points[i + 1] = places[finger]
            touches(b, points)
        if "pad-right" in fingers:  # the thumb slides on along the pad (a page would pan)
            pad = p.controls["pad"]
            for step in range(1, 6):
                points[1] = (pad[0] + (0.8 + 0.03 * step) * pad[2], pad[1] + 3 * step)
                b.call("Input.dispatchTouchEvent", type="touchMove",
                       touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in sorted(points.items())])
        # The world's frames as they come: the player's bullets (owner 0), and where it is.
        fired = False
        deadline = time.time() + 60
        while time.time() < deadline:
            b.pump(0.05)
            state = json.loads(b.evaluate(LATEST_LINE))
            end = state["player"]
            fired = fired or any(shot["owner"] == 0 for shot in state["bullets"])
            shown = {"fires": fired, "jumps": end["left"] > STEP_FACE,
                     "walks": end["touchRight"] or "jumps" in does and end["left"] > STEP_FACE}
            if all(shown[d] for d in does) or not end["alive"]:
                break
        touches(b, {})
        b.pump(0.2)
        p.shot("after")
        seen = recorded_keys(b, since)
        keys = {FINGER_KEYS[f] for f in fingers}
        check(set().union(*seen) == keys and keys in seen, "%s: the world held %s, not %s at once"
              % (what, sorted(set().union(*seen)), sorted(keys)))
        check(end["alive"] or all(shown[d] for d in does), "%s: the player died first: %s" % (what, end))
        walked, jumped = end["x"] > start["x"], end["left"] > STEP_FACE
        check(walked == ("walks" in does), "%s: the player %s" % (what, "walked" if walked else "did not walk"))
        check(jumped == ("jumps" in does), "%s: the player %s the first step" % (what, "got over" if jumped
                                                                             else "did not get over"))
        check(fired == ("fires" in does), "%s: the player %s" % (what, "fired" if fired else "did not fire"))
        check(b.evaluate("[scrollX, scrollY, visualViewport.scale]") == [0, 0, 1], "%s: the page moved" % what)
        check(b.evaluate("kwPage.state.fingers.size") == 0, "%s: keys still held after the fingers lifted" % what)


# What is on top at the middle of an element (the words asking to turn the device, or not).
TURN_ON_TOP = """(() => { const r = %s.getBoundingClientRect(), turn = document.getElementById('turn');
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return turn.contains(top) ? turn.innerText.replace(/\\s+/g, ' ').trim() : null; })()"""


def controls_shown(b):
    return b.evaluate("getComputedStyle(document.getElementById('controls')).display !== 'none'")


# Every control a touch player sees over the canvas, with the role and name that a screen
# reader says and voice control answers to: (the element, its role, its name; in fullscreen).
CONTROL_ROWS = [
    ("#canvas", "application", "The game: KW Shooter", None),
    ("#panel-open", "button", "Menu: the page's help and runs", None),
    ("#pad", "button", "Walk and aim", None),
    ("#jump", "button", "Jump", None),
    ("#fire", "button", "Fire", None),
    ("#fullscreen-button", "button", "Full screen", "Windowed"),
]


def accessible(b, selector):
    """The role and name that the browser's accessibility tree gives an element (None: left out)."""
    b.call("DOM.enable")
    b.call("Accessibility.enable")
    root = b.call("DOM.getDocument")["root"]["nodeId"]
    node = b.call("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
    got = b.call("Accessibility.getPartialAXTree", nodeId=node, fetchRelatives=False)["nodes"][0]
    if got.get("ignored"):
        return None
    return got["role"]["value"], got.get("name", {}).get("value")


def check_controls(b, fullscreen):
    for selector, role, name, name_in_fullscreen in CONTROL_ROWS:
        name = name_in_fullscreen if fullscreen and name_in_fullscreen else name
        got = accessible(b, selector)
        check(got == (role, name), "%s%s is %s to a screen reader, not %s" % (
              selector, " in fullscreen" if fullscreen else "", got, (role, name)))


def css_box(p, x0, y0, x1, y1, scroll=0.0):
    """A box of the world plane (left, bottom, right, top) on the page, in CSS pixels."""
    (ax, ay), (bx, by) = p.at(x0, y0, scroll), p.at(x1, y1, scroll)
    return [(p.left + ax) / p.ratio, (p.top + by) / p.ratio, (p.left + bx) / p.ratio, (p.top + ay) / p.ratio]


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


# Touch screens for the pad's place: a phone sideways (its text in the panel), a tablet (its text
# under the canvas); the phone last, for what follows.
PAD_SCREENS = [dict(width=1024, height=768, deviceScaleFactor=2, mobile=True), PHONE]


def case_touch_layout(b, url):
    """Keyboard players never see the touch controls (a key pressed on a touch device hides
    them); each control has a role and a name; the pad lies left of the column where the
    player starts (it falls from the centre line to the floor there), so that the left thumb
    leaves the player in view, and New game lies off the player where it completes the level.
    Upright, a touch player is asked to turn the device (over the waiting words too; "to
    watch" for a run watched), and the game waits meanwhile. Full screen tapped is F1, and
    Menu there opens the panel over the game."""
    for what, touch, metrics in [("keyboard", False, dict(width=1920, height=1080, deviceScaleFactor=1, mobile=False)),
                                 ("touch device, then keys", True, {})]:
        touch_page(b, url, touch, **metrics)
        b.press("ArrowRight")
        b.pump(0.2)
        check(not controls_shown(b), "%s: the touch controls are shown" % what)
        check(b.evaluate("document.elementFromPoint(%g, %g) === Module.canvas" % tuple(
              b.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                         " return [r.left + 0.1 * r.width, r.bottom - 0.1 * r.height]; })()"))),
              "%s: something is over the canvas where the pad would be" % what)
    p = touch_page(b, url, hold=FIRST_FRAME)
    check(controls_shown(b), "no touch controls on a touch device")
    check_controls(b, False)
    start = p.line["player"]
    for metrics in PAD_SCREENS:  # the phone's screen, where the text is in the panel, and a tablet's, under the canvas
        b.call("Emulation.setDeviceMetricsOverride", **metrics)
        b.wait_for("Module.canvas.width === %d" % int(metrics["width"] * metrics["deviceScaleFactor"] * 0.8), 10)
        p.measure()
        pad, text = b.evaluate("['pad', 'help'].map((id) => { const e = document.getElementById(id),"
                               " r = e.getBoundingClientRect(); return e.checkVisibility() ?"
                               " [r.left, r.top, r.right, r.bottom] : [0, 0, 0, 0]; })")
        column = css_box(p, start["left"], -3.9, start["right"], 0.5 + start["top"] - start["bottom"])
        check(not overlap(pad, column) and not overlap(pad, text) and inside(pad, [metrics["width"], metrics["height"]]),
              "%dx%d: the pad %s is off the screen, or covers the column %s where the player starts or the help %s"
              % (metrics["width"], metrics["height"], pad, column, text))
    _, final, _ = kwsim(os.path.join(SOURCE, "tests", "replays", "win.replay"))
    end = json.loads(final)
    won = css_box(p, end["player"]["left"], end["player"]["bottom"], end["player"]["right"], end["player"]["top"],
                  end["scrollX"])
    again = b.evaluate("(() => { document.body.classList.add('over');"
                       " const r = document.getElementById('again').getBoundingClientRect();"
                       " document.body.classList.remove('over'); return [r.left, r.top, r.right, r.bottom]; })()")
    check(not overlap(again, won), "New game %s covers the player %s where it completes the level" % (again, won))
    turn = "getComputedStyle(document.getElementById('turn')).display !== 'none'"
    check(not b.evaluate(turn), "the page asks to turn a device held sideways")
    b.evaluate("kwRelease()")
    b.call("Emulation.setDeviceMetricsOverride", **dict(PHONE, width=540, height=960))
    b.wait_for(turn, 10)
    b.pump(0.3)
    check(b.evaluate(TURN_ON_TOP % "Module.canvas") == "Turn the device sideways to play.",
          "upright, the page does not ask only to turn the device: %r" % b.evaluate(TURN_ON_TOP % "Module.canvas"))
    a = open(p.shot("upright-a"), "rb").read()
    b.pump(0.6)
    check(open(p.shot("upright-b"), "rb").read() == a, "the game ran on upright")
    b.call("Emulation.setDeviceMetricsOverride", **PHONE)
    b.wait_for("!(%s)" % turn, 10)
    hold_when(b, "() => _kwFramesRun() > %d" % (b.evaluate(FRAMES_RUN) + 5))
    try:
        b.wait_for(HELD, 10)
    except CdpError:
        raise Failure("the game did not go on sideways")
    # The time upright was no long frame for the world: the player is where it stood.
    player = json.loads(b.evaluate(LATEST_LINE))["player"]
    check(player["alive"] and player["x"] == p.line["player"]["x"], "the player is not where it stood: %s" % player)
    b.evaluate("kwRelease()")
    # Full screen, tapped, is the touch player's F1, and the controls come along.
    for entered in (True, False):
        button = b.evaluate("(() => { const r = document.getElementById('fullscreen-button').getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        touches(b, {1: button})
        touches(b, {})
        b.wait_for(FULLSCREEN if entered else "document.fullscreenElement === null", 10)
        b.pump(0.3)
        check(controls_shown(b), "no touch controls %s fullscreen" % ("in" if entered else "after"))
        if not entered:
            continue
        check_controls(b, True)
        # Menu in fullscreen: the panel over the game, which it holds; Back to the game lets it go on.
        touches(b, {1: element_centre(b, "#panel-open")})
        touches(b, {})
        b.wait_for("kwPage.state.panel", 10)
        centre = element_centre(b, "#panel-close")
        check(b.evaluate("document.elementFromPoint(%g, %g) === document.getElementById('panel-close')" % tuple(centre))
              and b.evaluate("kwPage.holdsGame()"), "Menu in fullscreen: the panel is not shown over the held game")
        touches(b, {1: centre})
        touches(b, {})
        b.wait_for("!kwPage.state.panel", 10)
        runs_on(b, "the game did not go on after the panel in fullscreen")
    check(not b.evaluate("document.body.classList.contains('ended')"), "the game ended")
    # Upright, a page whose game waits for its player, and a run's link: the page asks to turn
    # the device, over everything, in the words of each.
    b.call("Emulation.setDeviceMetricsOverride", **dict(PHONE, width=540, height=960))
    for page, waiting, words in [("index.html", "document.getElementById('waiting')", "to play."),
                                 (packed_link(url, "frequency 60\nframe 1\n")[len(url):], "Module.canvas",
                                  "to watch the run.")]:
        b.navigate("about:blank")  # a link's fragment alone is no new page
        b.navigate(url + page)
        b.wait_for("typeof kwRuns !== 'undefined' && kwRuns.state.kind !== null", 30)
        b.pump(0.2)
        check(b.evaluate(TURN_ON_TOP % waiting) == "Turn the device sideways " + words,
              "upright, %s: over the game the page shows %r" % (page[:30], b.evaluate(TURN_ON_TOP % waiting)))
        # Nothing shows through it: with its own words made clear, the page is its colour alone.
        box = b.evaluate("(() => { document.getElementById('turn').style.color = 'transparent';"
                         " const r = document.getElementById('stage').getBoundingClientRect(), d = devicePixelRatio;"
                         " return [r.left * d, r.top * d, r.right * d, r.bottom * d].map(Math.round); })()")
        shot = b.screenshot(os.path.join(WORK, "upright-%d.png" % len(words)))
        plain = int(subprocess.run([PNG_PROBE, shot, "count"] + [str(v) for v in box] + ["27", "31", "36", "0"],
                                   capture_output=True, text=True, check=True).stdout)
        b.evaluate("document.getElementById('turn').style.color = ''; true")
        check(plain == (box[2] - box[0]) * (box[3] - box[1]), "upright, %s: %d pixels of the game show through the"
              " words asking to turn the device" % (page[:30], (box[2] - box[0]) * (box[3] - box[1]) - plain))


def case_escape(b, url):
    """Escape ends the game loop and the page says so; no frame is drawn after it."""
    p = Page(b, url)
    b.press("Escape")
    b.wait_for("document.body.classList.contains('ended')", 10)
    check(b.evaluate("kwPage.state.ended") == 0, "the game ended with status %s" % b.evaluate("kwPage.state.ended"))
    text = b.evaluate("document.getElementById('ended').textContent")
    check("The game has ended" in text, "the page does not say the game has ended: %r" % text)
    b.pump(0.2)
    a = open(p.shot("ended-a"), "rb").read()
    b.pump(0.5)
    check(open(p.shot("ended-b"), "rb").read() == a, "frames are still drawn after Escape")


# Passes of the game's loop: the page's own animation frames, the game's pass among them.
AFTER_PASSES = "new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() =>" \
               " requestAnimationFrame(() => resolve(true)))))"
# (what the held Escape ends, a run started for it: a game or a replay watched)
ESCAPE_HELD_ROWS = [("a game", None), ("a replay watched", "win.replay")]


def case_escape_held(b, url):
    """Escape still held down when it has ended a run ends nothing more: New game, given with
    the key down, waits for its player and plays; only Escape pressed again ends it."""
    for what, replay in ESCAPE_HELD_ROWS:
        Page(b, url)
        if replay:
            drop_file(b, os.path.join(SOURCE, "tests", "replays", replay))
            b.wait_for("%s === 'watch' && %s > 0" % (RUN_KIND, FRAMES_RUN), 10)
        b.key("keyDown", "Escape")  # and held
        b.wait_for("document.body.classList.contains('ended')", 10)
        b.evaluate("document.querySelector('#ended .new-game').click(); true")
        b.wait_for("%s === 'game' && %s" % (RUN_KIND, WAITING), 10)
        b.evaluate(AFTER_PASSES)
        check(b.evaluate(RUN_KIND) == "game" and not b.evaluate("document.body.classList.contains('ended')"),
              "%s ended with Escape held: New game ended at once" % what)
        start_game(b, "key")
        runs_on(b, "%s ended with Escape held: the new game does not run" % what)
        b.key("keyUp", "Escape")
        runs_on(b, "%s ended with Escape held: the new game stopped as Escape came up" % what)
        check(b.evaluate(RUN_KIND) == "game", "%s ended with Escape held: the new game ended" % what)
        b.press("Escape")
        b.wait_for("document.body.classList.contains('ended')", 10)


# (what, the games played before leaving: each but the last ended with Escape, the last
# ended too or not, whether leaving asks)
CLOSE_ROWS = [
    ("a game in progress", 1, False, True),
    ("an ended game", 1, True, False),
    ("a second game, after New game", 2, False, True),
]


def case_close_guard(b, url):
    """While a game is in progress, leaving the page raises the browser's leave-page question
    (a second game's too, started with New game); once Escape has ended the game, it no longer
    does."""
    for what, games, end_last, asks in CLOSE_ROWS:
        Page(b, url, start=None)
        for game in range(games):
            if game > 0:
                b.evaluate("document.querySelector('#ended .new-game').click(); true")
                b.wait_for("%s === 'game'" % RUN_KIND, 10)
            b.wait_for(WAITING, 10)
            b.press("ArrowRight")  # the first key starts the game; the browser asks only on a page the player has used
            b.wait_for("%s > 0" % FRAMES_RUN, 30)  # the player has arrived: the guard is armed
            if game < games - 1 or end_last:
                b.press("Escape")
                b.wait_for("document.body.classList.contains('ended')", 10)
        b.events.clear()
        b.navigate(url + "replay.html")
        asked = [e["params"]["type"] for e in b.events if e["method"] == "Page.javascriptDialogOpening"]
        check(asked == (["beforeunload"] if asks else []), "%s: leaving the page asked %s" % (what, asked))


def game_followed(b):
    """The game has taken the browser's change of fullscreen (its window made anew) and drawn
    in its new window."""
    b.wait_for("!kwPage.state.fullscreenToggle", 10)
    b.evaluate(HELD_AFTER_FRAMES)


def case_fullscreen(b, url):
    """F1 asks the browser for fullscreen on the canvas; F1 again leaves it. The game runs on.
    In fullscreen the game's keys are locked for the game, all but Escape."""
    p = Page(b, url)
    b.evaluate(LOCK_RECORDER)
    b.press("F1")
    b.wait_for(FULLSCREEN, 10)
    b.pump(0.3)
    locked = b.evaluate("window.kwLocked")
    check(len(locked) == 1, "the keys were locked %d times" % len(locked))
    for code in ["ControlLeft", "ControlRight", "KeyW", "KeyA", "KeyS", "KeyD", "ArrowUp", "Space"]:
        check(code in locked[0], "%s is not locked in fullscreen" % code)
    check("Escape" not in locked[0], "Escape is locked: the browser's way out of fullscreen is gone")
    check(not b.evaluate("document.body.classList.contains('ended')"), "the game ended in fullscreen")
    runs_on(b, "the game stopped in fullscreen")
    b.press("F1")
    b.wait_for("document.fullscreenElement === null", 10)
    game_followed(b)
    check(b.evaluate("[Module.canvas.width, Module.canvas.height]") == [W, H], "the canvas changed its size")
    check(not b.evaluate("document.body.classList.contains('ended')"), "the game ended after fullscreen")


# The game's own window in fullscreen: the game hides the cursor there, and only there.
GAME_FULLSCREEN = "Module.canvas.style.cursor === 'none'"
CANVAS_SIZE = "[Module.canvas.width, Module.canvas.height]"
# What the player does (F1 pressed, held down or let go, a replay dropped on the canvas, the
# page resized to 1280x720), and whether the page and the game are fullscreen then. A run's
# end leaves fullscreen (the game closes its window).
FULLSCREEN_STEP_ROWS = [
    ("F1, F1 again", ["F1", "F1"], False),
    ("F1, a replay dropped: the next run starts as fullscreen ends", ["F1", "drop"], False),
    ("F1, a replay dropped, F1", ["F1", "drop", "F1"], True),
    ("F1 held down while a replay is dropped, then let go", ["F1 down", "drop", "F1 up"], False),
    ("F1, the page resized, F1: the size followed once fullscreen ends", ["F1", "resize", "F1"], False),
]


def case_fullscreen_steps(b, url):
    """The game's fullscreen follows the toggles it is given, and no others: F1 in and out, and
    a run started while the page leaves fullscreen (the run before it ended there), F1 held or
    not, gets no toggle of its own: no fullscreen question, the game's window and the page agree.
    In fullscreen the game keeps its size, as in a display mode, whatever the page does; it
    follows the page once fullscreen has ended."""
    replay = os.path.join(SOURCE, "tests", "replays", "win.replay")  # long enough to watch on
    for what, steps, fullscreen in FULLSCREEN_STEP_ROWS:
        desktop(b)
        Page(b, url)
        for step in steps:
            if step == "drop":
                drop_file(b, replay)
                b.wait_for("%s === 'watch' && document.fullscreenElement === null" % RUN_KIND, 10)
            elif step == "resize":
                kept = b.evaluate(CANVAS_SIZE)
                b.call("Emulation.setDeviceMetricsOverride", width=1280, height=720, deviceScaleFactor=1, mobile=False)
                b.wait_for("innerWidth === 1280 && innerHeight === 720", 10)
                runs_on(b, "%s: the game stopped" % what)  # frames that would have followed the page
                size = b.evaluate(CANVAS_SIZE)
                check(size == kept,
                      "%s: the game took the size %s in fullscreen, not keeping its %s" % (what, size, kept))
            elif step == "F1 up":
                b.key("keyUp", "F1")
            else:
                leaving = b.evaluate("!!document.fullscreenElement")
                b.key("keyDown", "F1")
                if step == "F1":
                    b.key("keyUp", "F1")
                # The game's window follows, before anything else is done.
                b.wait_for("document.fullscreenElement === null && !(%s)" % GAME_FULLSCREEN if leaving
                           else "%s && %s" % (FULLSCREEN, GAME_FULLSCREEN), 10)
        # Frames run (a question would hold them), with any toggle or page change that was pending taken.
        frames = b.evaluate(FRAMES_RUN)
        b.wait_for("kwPage.state.asking || %s > %d" % (FRAMES_RUN, frames + 10), 10)
        got = b.evaluate("[!!document.fullscreenElement, %s, kwPage.state.asking]" % GAME_FULLSCREEN)
        check(got == [fullscreen, fullscreen, False], "%s: page fullscreen %s, the game's window fullscreen %s,"
              " the fullscreen question asked %s; not %s" % (what, got[0], got[1], got[2], fullscreen))
        check(b.evaluate("document.body.classList.contains('playing')"), "%s: the run ended" % what)
        page = b.evaluate("[innerWidth, innerHeight]")
        check(b.evaluate(CANVAS_SIZE) == [int(0.8 * v) for v in page],
              "%s: the canvas is %s on a page of %s" % (what, b.evaluate(CANVAS_SIZE), page))
    desktop(b)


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


def case_fullscreen_escape(b, url):
    """F1 held down (the key repeating) enters fullscreen once. Escape is the browser's there:
    it leaves fullscreen, the game follows to windowed and runs on; the next Escape ends it."""
    p = Page(b, url)
    b.evaluate("window.kwChanges = 0; document.addEventListener('fullscreenchange', () => kwChanges++); true")
    b.key("keyDown", "F1")
    for _ in range(6):
        b.pump(0.05)
        b.key("keyDown", "F1", repeat=True)
    b.key("keyUp", "F1")
    b.wait_for(FULLSCREEN, 10)
    b.pump(0.5)
    check(b.evaluate("kwChanges") == 1 and b.evaluate(FULLSCREEN),
          "a held F1 changed fullscreen %d times" % b.evaluate("kwChanges"))
    b.press("Escape")
    b.wait_for("document.fullscreenElement === null", 10)
    game_followed(b)
    check(not b.evaluate("document.body.classList.contains('ended')"), "Escape in fullscreen ended the game")
    p.measure()
    check(p.size == [W, H] and p.css_size == [W, H], "windowed again at %s, %s CSS" % (p.size, p.css_size))
    runs_on(b, "the game stopped after leaving fullscreen")
    b.press("Escape")
    b.wait_for("document.body.classList.contains('ended')", 10)
    check(b.evaluate("kwPage.state.ended") == 0, "the game ended with status %s" % b.evaluate("kwPage.state.ended"))


# The browser refuses fullscreen: the page's own question.
REFUSE_FULLSCREEN = "Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('fullscreen refused'))"
FRAME = "document.getElementById('game').contentWindow"
# (what, the page, the game's window, what is done to its browser before the page loads and
# in the game's window once it has, whether F1 asks the question: else it says in one line
# that fullscreen is not available, and the game goes on)
QUESTION_ROWS = [
    ("page, fullscreen refused", "index.html", "window", None, REFUSE_FULLSCREEN, True),
    ("frame without modals, fullscreen refused", "test-frame.html", FRAME, None, REFUSE_FULLSCREEN, True),
    ("no Fullscreen API", "index.html", "window", "delete Element.prototype.requestFullscreen;", None, False),
    ("frame without allow=\"fullscreen\"", "test-no-fullscreen-frame.html", FRAME, None, None, False),
]


def case_question(b, url):
    """Fullscreen refused: F1 asks the page's own question, and the game waits for the answer;
    Yes plays on in the page, No shows "Program Will Now Close." and ends the game with status 1.
    The same in a frame where the browser's confirm() is not available. Where the page cannot
    go fullscreen at all (no Fullscreen API, a frame not allowed it), it offers no fullscreen,
    and F1 says so in one line: no question, nothing closes, the runs' buttons stay."""
    for what, page, game, before, refuse, asks in QUESTION_ROWS:
        script = before and b.call("Page.addScriptToEvaluateOnNewDocument", source=before)["identifier"]
        b.navigate(url + page)
        b.wait_for("%s.Module && %s.Module.calledRun === true" % (game, game), 30)
        if script:
            b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        b.evaluate("%s.focus(); true" % game)
        p = Page.__new__(Page)
        p.b, p.shots = b, 0
        if refuse:
            b.evaluate("%s.eval(%s); true" % (game, json.dumps(refuse)))
        if page == "test-frame.html":
            b.events.clear()
            check(b.evaluate("%s.confirm('?')" % game) is False, "%s: confirm() said Yes" % what)
            check(not [e for e in b.events if e["method"] == "Page.javascriptDialogOpening"],
                  "%s: confirm() is available: not the page this case is about" % what)
        shown = "!%s.document.getElementById('question').hidden" % game
        if not asks:
            offered = b.evaluate("[%s.getComputedStyle(%s.document.querySelector('#help .keys .fullscreen')).display,"
                                 " %s.getComputedStyle(%s.document.getElementById('fullscreen-button')).display]"
                                 % (game, game, game, game))
            check(offered == ["none", "none"], "%s: fullscreen is offered (help, button: %s)" % (what, offered))
            b.press("Enter")  # the game started, and then F1
            b.press("F1")
            b.wait_for("%s.document.getElementById('run-message').textContent" % game, 10)
            b.pump(0.3)
            said = b.evaluate("[%s.document.getElementById('run-message').textContent, %s, %s.document.getElementById("
                              "'messages').textContent, %s.kwPage.state.ended, %s.eval(%s)]"
                              % (game, shown, game, game, game, json.dumps(LIVE_BUTTONS)))
            check(said[0].startswith("Fullscreen is not available here") and not said[1] and not said[2]
                  and said[3] is None, "%s: F1 gives %s" % (what, said))
            check("Watch a run\u2026" in said[4] and "Save this run" in said[4], "%s: the buttons are %s" % (what, said[4]))
            runs_on(b, "%s: the game stopped after F1" % what, game)
            continue
        for yes in (True, False):
            b.press("F1")
            b.wait_for(shown, 10)
            asked = b.evaluate("[%s.document.getElementById('question-caption').textContent,"
                               " %s.document.getElementById('question-text').textContent]" % (game, game))
            check(asked == ["Tavi GL", QUESTION], "%s: the question says %r" % (what, asked))
            b.pump(0.2)
            a = open(p.shot("asked-a"), "rb").read()
            # The game's picture stays under the question (the backdrop, under its shade), not a black canvas.
            under = int(subprocess.run([PNG_PROBE, p.last, "count", "0", "0", "1920", "1080", "0", "71", "51", "3"],
                                       capture_output=True, text=True, check=True).stdout)
            check(under > 20000, "%s: the game's picture is not under the question (%d pixels of its backdrop)"
                  % (what, under))
            frames = b.evaluate("%s._kwFramesRun()" % game)
            b.pump(0.4)
            check(open(p.shot("asked-b"), "rb").read() == a and b.evaluate("%s._kwFramesRun()" % game) == frames,
                  "%s: the game ran on under the question" % what)
            if yes:  # the Yes button, clicked
                box = b.evaluate("(() => { const f = %s.frameElement, o = f ? f.getBoundingClientRect() : {left: 0, top: 0};"
                                 " const r = %s.document.getElementById('question-yes').getBoundingClientRect();"
                                 " return [o.left + r.left + r.width / 2, o.top + r.top + r.height / 2]; })()"
                                 % (game, game))
                b.click(*box)
                b.wait_for("!(%s)" % shown, 10)
                b.pump(0.3)
                check(not b.evaluate("%s.document.body.classList.contains('ended')" % game),
                      "%s: the game ended after Yes" % what)
                check(b.evaluate("%s.document.fullscreenElement" % game) is None, "%s: fullscreen after a refusal" % what)
                runs_on(b, "%s: the game stopped after Yes" % what, game)
            else:  # No, with Escape, as the desktop's box takes it
                b.press("Escape")
                b.wait_for("%s.document.body.classList.contains('ended')" % game, 10)
                status = b.evaluate("%s.kwPage.state.ended" % game)
                check(status == 1, "%s: No ended the game with status %s" % (what, status))
                messages = b.evaluate("%s.document.getElementById('messages').textContent" % game)
                check("Program Will Now Close." in messages,
                      "%s: the page does not say \"Program Will Now Close.\": %r" % (what, messages))


# The buttons and links that a player can see, by their words.
LIVE_BUTTONS = """[...document.querySelectorAll('button, a, [role=button]')]
  .filter((e) => e.checkVisibility({ visibilityProperty: true })).map((e) => e.textContent.trim() || e.id)"""
MESSAGES = "document.getElementById('messages').textContent"
LOADING_SHOWN = "!!document.getElementById('loading') && getComputedStyle(document.getElementById('loading')).display !== 'none'"
ENDED = "typeof kwPage !== 'undefined' && kwPage.state.ended"

# The site's scripts and modules, whose names carry the hash of their bytes: (the page, the
# part as it is built, how the page names it).
SITE_PARTS = [
    ("index.html", "index.js", r'<template id="game-script"><script [^>]*\bsrc="([^"]*)"'),
    ("index.html", "index.wasm", r'<script id="game-module" data-module="([^"]*)"'),
    ("replay.html", "kwsim.js", r'<script src="([^"]*)" data-module="'),
    ("replay.html", "kwsim.wasm", r'<script src="[^"]*" data-module="([^"]*)"'),
]
HASH_DIGITS = 8


def site_names(built):
    """Every name under which the site's page names the part built as built."""
    page, pattern = next((page, pattern) for page, b, pattern in SITE_PARTS if b == built)
    with open(os.path.join(WEB, page), encoding="utf-8") as f:
        return re.findall(pattern, f.read())


GAME_MODULE = (site_names("index.wasm") or ["(index.html names no module)"])[0]

# (what, the page, a script run before the page's own, what the page then says: its words
# in order of appearance, the game's exit status (None: it never started))
ERROR_ROWS = [
    ("no WebGL", "index.html", "HTMLCanvasElement.prototype.getContext = function () { return null; };",
     ["No WebGL", "this browser does not let the page draw with WebGL"], 1),
    ("the module's fetch fails", "index.html", "window.fetch = () => Promise.reject(new TypeError('Failed to fetch'));",
     ["could not start", GAME_MODULE + " could not be fetched (Failed to fetch)"], None),
    ("no index.wasm on the server", "no-wasm/index.html", None,
     ["could not start", "the server has no %s for this page (HTTP 404)" % GAME_MODULE], None),
    ("a broken index.wasm", "broken-wasm/index.html", None, ["could not start", GAME_MODULE + " is damaged"], None),
]
BROKEN_SITES = {"/no-wasm/": None, "/broken-wasm/": b"\0asm\1\0\0\0 this is no module"}


# What a screen shows: the canvas's box, the boxes of the buttons and controls a player can see
# (by their words), the viewport's size and how far the page can scroll.
SCREEN_STATE = """(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  const seen = [...document.querySelectorAll('button, a, .control, [role=button]')]
    .filter((e) => e.checkVisibility({ visibilityProperty: true }));
  return { canvas: box(Module.canvas), view: [innerWidth, innerHeight],
           scroll: [document.documentElement.scrollWidth - innerWidth, document.documentElement.scrollHeight - innerHeight],
           buttons: seen.map((e) => [e.textContent.trim() || e.id, box(e)]), compact: document.body.classList.contains('compact') };
})()"""

# The notes under the canvas that are shown (the line of a run's frame, a link, a message),
# their boxes, and the box they are in (which scrolls, if they do not fit).
NOTES_STATE = """(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  const notes = document.getElementById('run-notes');
  return { place: box(notes), view: [innerWidth, innerHeight], canvasTop: Module.canvas.getBoundingClientRect().top,
           shown: [...notes.children].filter((e) => !e.hidden).map((e) => [e.id, box(e),
                                                                            e.checkVisibility({ visibilityProperty: true })]) };
})()"""
# What a player does that brings notes under the canvas, and the notes it brings: Save (the
# line of the frame saved), Share (the link, and the line), a refusal (a damaged link put in
# the address: the message, and the line).
NOTE_ROWS = [
    ("Save", "document.querySelector('#runs .save-run').click()", ["run-state"]),
    ("Share", "document.getElementById('share-run').click()", ["run-link", "run-state"]),
    # the copy refused (as a slow machine's browser may, once the click's moment has passed):
    # the link's box selected and its longer words, in the same place
    ("Share, the copy refused", "(() => { const write = navigator.clipboard.write; navigator.clipboard.write = () =>"
     " Promise.reject(new Error('refused')); try { document.getElementById('share-run').click(); } finally {"
     " navigator.clipboard.write = write; } })()", ["run-link", "run-state"]),
    ("a refusal", "location.hash = '#run=' + 'A'.repeat(40 + Math.floor(performance.now()) % 1000)",
     ["run-message", "run-state"]),
]

# (what, the page, the device's metrics, touch, whether the text is in a panel; None: a laptop's
# screen, which the same page is resized to, one after the other, where each player's action
# of NOTE_ROWS is tried)
SCREEN_ROWS = [
    ("a phone sideways, 844x390 at 3", "index.html", dict(width=844, height=390, deviceScaleFactor=3, mobile=True), True, True),
    ("a phone upright, 390x844 at 3", "index.html", dict(width=390, height=844, deviceScaleFactor=3, mobile=True), True, True),
    ("a 400x300 window", "index.html", dict(width=400, height=300, deviceScaleFactor=1, mobile=False), False, True),
    ("an 800x450 frame", "test-small-frame.html", dict(width=1000, height=700, deviceScaleFactor=1, mobile=False), False,
     True),
    ("a 1920x1080 desktop", "index.html", dict(width=1920, height=1080, deviceScaleFactor=1, mobile=False), False, False),
    ("a 1366x768 laptop", None, dict(width=1366, height=768, deviceScaleFactor=1, mobile=False), False, False),
    ("a 1280x720 laptop", None, dict(width=1280, height=720, deviceScaleFactor=1, mobile=False), False, False),
    ("a 1440x789 laptop", None, dict(width=1440, height=789, deviceScaleFactor=1, mobile=False), False, False),
    ("a 1536x730 laptop", None, dict(width=1536, height=730, deviceScaleFactor=1, mobile=False), False, False),
    ("a 1920x969 browser window", None, dict(width=1920, height=969, deviceScaleFactor=1, mobile=False), False, False),
]


def inside(box, view):
    return box[0] >= -0.5 and box[1] >= -0.5 and box[2] <= view[0] + 0.5 and box[3] <= view[1] + 0.5


def notes_in_view(b, what):
    """Each player's action of NOTE_ROWS, and its notes whole in view: inside the screen and
    inside their place, whose scroll would hide them; the canvas stays where it was."""
    for action, click, shown in NOTE_ROWS:
        b.evaluate("kwPage.showNote(''); document.getElementById('run-link').hidden = true; kwPage.notesChanged(); %s;"
                   " true" % click)
        b.wait_for("(() => { const s = %s; return s.shown.length === %d; })()" % (NOTES_STATE, len(shown)), 10)
        notes = b.evaluate(NOTES_STATE)
        check(sorted(n for n, _, _ in notes["shown"]) == sorted(shown), "%s, %s: the notes shown are %s, not %s"
              % (what, action, notes["shown"], shown))
        for name, box, visible in notes["shown"]:
            check(visible and box[3] - box[1] > 5 and inside(box, notes["view"]) and box[1] >= notes["place"][1] - 0.5
                  and box[3] <= notes["place"][3] + 0.5,
                  "%s, %s: the note %s at %s is not whole in view (the view %s, its place %s)"
                  % (what, action, name, box, notes["view"], notes["place"]))
        yield notes["canvasTop"]


def case_screens(b, url):
    """Every screen shows the whole picture, and every control and button inside it, with no
    scroll: where there is no room for the picture at 80 % and the page's text, the canvas takes
    the screen's height and the text and run buttons are in a panel that the player opens (and
    that holds the game while it is open, the picture of its world under it); the desktop page
    stays as it was. On a laptop's screen the notes that Save, Share and a refusal bring stay
    in view, and the canvas where it was."""
    b.call("Browser.setDownloadBehavior", session=False, behavior="deny")
    for what, page, metrics, touch, compact in SCREEN_ROWS:
        b.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)
        b.call("Emulation.setDeviceMetricsOverride", **metrics)
        if page is None and b.evaluate("typeof kwRuns === 'undefined' || !kwRuns.state.playing"):
            Page(b, url, settle=0)  # one game, on every laptop's screen in turn
        elif page:
            b.navigate(url + page)
        game = "document.getElementById('game').contentWindow" if page not in (None, "index.html") else "window"
        b.wait_for("%s.Module && %s.Module.calledRun === true" % (game, game), 30)
        if page is None:  # the page resized: its layout follows with the canvas
            b.wait_for("Module.canvas.width === %d" % int(0.8 * metrics["width"]), 10)
            b.evaluate(AFTER_PASSES)
        else:
            b.pump(0.3)
        state = b.evaluate("%s.eval(%s)" % (game, json.dumps(SCREEN_STATE)))
        view = state["view"]
        check(state["compact"] == compact, "%s: the text is %sin a panel" % (what, "" if state["compact"] else "not "))
        check(inside(state["canvas"], view), "%s: the canvas %s is not inside the %s view" % (what, state["canvas"], view))
        check(state["scroll"] == [0, 0], "%s: the page scrolls by %s" % (what, state["scroll"]))
        for name, box in state["buttons"]:
            check(inside(box, view), "%s: %r at %s is not inside the %s view" % (what, name, box, view))
        height = state["canvas"][3] - state["canvas"][1]
        if not compact:
            check(abs(height - 0.8 * view[1]) < 1, "%s: the canvas is %g high, not 80 %%" % (what, height))
            if page is None:
                tops = list(notes_in_view(b, what))
                check(max(tops) - min(tops) < 0.5 and abs(tops[0] - state["canvas"][1]) < 0.5,
                      "%s: the notes moved the canvas from %g to %s" % (what, state["canvas"][1], tops))
            continue
        check(abs(height - view[1]) < 1, "%s: the canvas is %g high, not the screen's %g" % (what, height, view[1]))
        names = [name for name, _ in state["buttons"]]
        check("Menu" in names and "Watch a run\u2026" not in names, "%s: the buttons seen are %s" % (what, names))
        b.evaluate("%s.document.getElementById('panel-open').click(); true" % game)
        state = b.evaluate("%s.eval(%s)" % (game, json.dumps(SCREEN_STATE)))
        names = [name for name, _ in state["buttons"]]
        check("Watch a run\u2026" in names and "Back to the game" in names, "%s: the open panel shows %s" % (what, names))
        for name, box in state["buttons"]:
            check(inside(box, view), "%s, the panel open: %r at %s is not inside the view" % (what, name, box))
        check(b.evaluate("%s.kwPage.holdsGame()" % game), "%s: the game runs on under the panel" % what)
        if page == "index.html" and metrics["width"] >= 800:
            # The waiting world's picture beside the panel (on a narrower screen it covers it), not black.
            right = b.evaluate("(() => { const p = document.getElementById('below').getBoundingClientRect(),"
                               " c = Module.canvas.getBoundingClientRect(), d = devicePixelRatio;"
                               " return [Math.max(p.right, c.left) * d, c.top * d, c.right * d, c.bottom * d]; })()")
            shot = b.screenshot(os.path.join(WORK, "panel-%s.png" % what.split(",")[0].replace(" ", "-")))
            seen = int(subprocess.run([PNG_PROBE, shot, "count"] + [str(int(v)) for v in right] +
                                      [str(c) for c in dimmed(TERRAIN)] + ["3"], capture_output=True, text=True,
                                      check=True).stdout)
            area = (right[2] - right[0]) * (right[3] - right[1])
            check(area > 0 and seen > area / 20, "%s: beside the panel the canvas shows %d pixels of terrain of %d"
                  % (what, seen, area))
        if page == "index.html" and not touch:  # the window made tall enough: the panel is not needed
            b.call("Emulation.setDeviceMetricsOverride", **dict(metrics, height=1000))
            b.wait_for("innerHeight === 1000", 10)
            b.evaluate(AFTER_PASSES)
            shown = b.evaluate("[kwPage.state.panel, %s]" % SCREEN_STATE)
            names = [name for name, _ in shown[1]["buttons"]]
            check(not shown[0] and not shown[1]["compact"] and "Back to the game" not in names,
                  "%s made 1000 px tall: the panel stays open (%s)" % (what, names))
            continue
        b.evaluate("%s.document.getElementById('panel-close').click(); true" % game)
        check(not b.evaluate("%s.kwPage.state.panel" % game), "%s: the panel does not close" % what)
    b.call("Emulation.setTouchEmulationEnabled", enabled=False)


def case_error(b, url):
    """What cannot start says so on the page in the player's words, once, and offers no button
    that cannot work: without WebGL the window cannot be made (the game ends with status 1); a
    module that cannot be fetched, is missing on the server or is broken never starts, and
    "Loading" makes way for the message."""
    for what, page, breaks, words, status in ERROR_ROWS:
        script = breaks and b.call("Page.addScriptToEvaluateOnNewDocument", source=breaks)["identifier"]
        b.navigate(url + page)
        b.wait_for("document.getElementById('messages').childElementCount > 0", 30)
        if status is not None:
            b.wait_for(ENDED + " === %d" % status, 10)
        b.pump(0.5)  # anything else that would come
        messages = b.evaluate(MESSAGES)
        check(all(w in messages for w in words), "%s: the page says %r" % (what, messages))
        check("ASSERTIONS" not in messages and "Aborted" not in messages, "%s: the page says %r" % (what, messages))
        count = b.evaluate("document.getElementById('messages').childElementCount")
        check(count == (2 if status else 1), "%s: %d messages: %r" % (what, count, messages))
        check(b.evaluate("getComputedStyle(document.getElementById('messages').firstChild).display") != "none",
              "%s: the message is not shown" % what)
        check(not b.evaluate(LOADING_SHOWN), "%s: \"Loading\" is still shown" % what)
        check(b.evaluate(LIVE_BUTTONS) == [], "%s: buttons that cannot work: %s" % (what, b.evaluate(LIVE_BUTTONS)))
        if status is not None:
            check("no WebGL" in b.evaluate("document.getElementById('ended').textContent"),
                  "%s: the page does not say why the game ended" % what)
        if script:
            b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)


def frame_evaluate(b, expression):
    """An expression evaluated in the page's one frame: in the page's own process (an execution
    context of its own), or in a process of its own (a target that the browser attached)."""
    main = b.call("Page.getFrameTree")["frameTree"]["frame"]["id"]
    for e in b.events:
        if e["method"] == "Target.attachedToTarget" and e["params"]["targetInfo"]["type"] == "iframe":
            got = b.call("Runtime.evaluate", session=e["params"]["sessionId"], expression=expression, returnByValue=True)
            return got.get("result", {}).get("value")
    contexts = [e["params"]["context"] for e in b.events if e["method"] == "Runtime.executionContextCreated"]
    ids = [c["id"] for c in contexts if c.get("auxData", {}).get("frameId") != main and c.get("auxData", {}).get("isDefault")]
    if not ids:
        return None
    return b.call("Runtime.evaluate", contextId=ids[-1], expression=expression, returnByValue=True).get("result", {}).get("value")


def case_error_frame(b, url):
    """The game in a frame sandboxed without allow-same-origin, from a server that sends no CORS
    header: the page says why it cannot load, and leaves "Loading" and the run buttons."""
    b.call("Runtime.enable")
    b.call("Target.setAutoAttach", autoAttach=True, waitForDebuggerOnStart=False, flatten=True)
    b.events.clear()
    b.navigate(url + "test-sandboxed.html")
    deadline = time.time() + 30
    said = None
    while time.time() < deadline:
        said = frame_evaluate(b, "[self.origin, document.getElementById('messages').textContent, %s, %s]"
                              % (LOADING_SHOWN, LIVE_BUTTONS))
        if said and said[1]:
            break
        b.pump(0.2)
    check(said and said[0] == "null", "the frame has an origin of its own: not the page this case is about: %s" % said)
    check("could not start" in said[1] and "sandboxed without allow-same-origin" in said[1]
          and "Access-Control-Allow-Origin" in said[1], "the frame says %r" % (said[1],))
    check(not said[2] and said[3] == [], "the frame still shows \"Loading\" or buttons: %s" % said)


def case_error_noscript(b, url):
    """With JavaScript off the page says that the game needs it: no black canvas, no "Loading"
    for ever, no button."""
    b.call("Emulation.setScriptExecutionDisabled", value=True)
    try:
        b.navigate(url + "index.html")
        shown = b.evaluate("[document.getElementById('no-script').innerText, %s, %s,"
                           " getComputedStyle(document.getElementById('stage')).display]" % (LOADING_SHOWN, LIVE_BUTTONS))
    finally:
        b.call("Emulation.setScriptExecutionDisabled", value=False)
    check("needs JavaScript" in shown[0], "the page says %r" % shown[0])
    check(not shown[1] and shown[2] == [] and shown[3] == "none", "with JavaScript off the page shows %s" % shown)


def case_replays(b, url):
    """kwsim built as WebAssembly, run in the browser's engine, ends every golden and long
    replay in exactly the line that kwsim --final prints."""
    b.navigate(url + "replay.html")
    b.wait_for("typeof createKwsim === 'function'", 30)
    replays = sorted(os.path.join(SOURCE, "tests", d, f) for d in ("replays", "replays/long")
                     for f in os.listdir(os.path.join(SOURCE, "tests", d)) if f.endswith(".replay"))
    check(len(replays) >= 6, "only %d replays found" % len(replays))
    for path in replays:
        with open(path) as f:
            script = f.read()
        browser = b.evaluate("replayFinalLine(%s)" % json.dumps(script), timeout=120)
        native = subprocess.run([KWSIM, "--final", path], capture_output=True, text=True, check=True).stdout
        check(browser["status"] == 0, "%s: status %s, %s" % (path, browser["status"], browser["err"]))
        check(browser["out"] + "\n" == native, "%s: the browser's line differs from kwsim's" % os.path.basename(path))
        print("identical: %s" % os.path.basename(path))


# Besides the scripts and modules that the pages name.
SITE_FILES = {"index.html", "replay.html", "icon.png", "favicon.png", "NOTICES.txt",
              "board.html", "board.js", "archive.js", "archive-config.js",  # the run archive's board
              "moderate.html", "moderate.js"}  # and its moderator's page


# Notes each text that the page's "Loading" line shows, in window.kwLoading.
LOADING_RECORDER = """window.kwLoading = [];
new MutationObserver(() => {
  const l = document.getElementById('loading');
  // Not the element alone, before the parser has put its text in (a slow host's piece can end between them).
  if (l && l.textContent && kwLoading[kwLoading.length - 1] !== l.textContent) kwLoading.push(l.textContent);
}).observe(document, { subtree: true, childList: true, characterData: true });"""


ARCHIVE_SITE = "/with-archive/"
# The slow host's pieces: 4 KB every 10 ms, about 400 KB/s.
SLOW_GZIP_SITE, SLOW_PIECE, SLOW_PAUSE = "/slow-gzip/", 4096, 0.01
LOADING = re.compile(r"^Loading\u2026 (\d+) % \((\d+) KB of (\d+) KB\)$")


def loading_shown(b, page):
    """The texts that "Loading" showed on a fresh load of the page, uncached."""
    script = b.call("Page.addScriptToEvaluateOnNewDocument", source=LOADING_RECORDER)["identifier"]
    b.call("Network.setCacheDisabled", cacheDisabled=True)
    b.navigate(page)
    b.wait_for("Module.calledRun === true", 30)
    b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
    return b.evaluate("kwLoading")


def case_site(b, url):
    """The folder to publish holds the site's files alone, and each of its pages loads from it
    with every request answered, the icon among them. The pages name their scripts and modules
    once each, under names that carry the hash of their bytes (so that no cache keeps an old part
    under a new build's name), and fetch them by those names. "Loading" shows how far the game's
    module and script have come against their sizes, never past 100 %, then "Starting", also
    from a slow host that compresses them."""
    named = {}
    for page, built, _ in SITE_PARTS:
        names = site_names(built)
        check(len(names) == 1, "%s names %s %d times: %s" % (page, built, len(names), names))
        stem, suffix = os.path.splitext(built)
        shape = re.fullmatch(re.escape(stem) + r"\.([0-9a-f]{%d})" % HASH_DIGITS + re.escape(suffix), names[0])
        check(shape, "%s names %s as %r: no hash in it" % (page, built, names[0]))
        check(os.path.isfile(os.path.join(WEB, names[0])), "%s names %s, which the site lacks" % (page, names[0]))
        with open(os.path.join(WEB, names[0]), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        check(digest.startswith(shape.group(1)), "%s: the hash of its bytes begins %s" % (names[0], digest[:HASH_DIGITS]))
        named.setdefault(page, []).append(names[0])
    files = set(os.listdir(WEB))
    unhashed = sorted(files & {built for _, built, _ in SITE_PARTS})
    check(not unhashed, "the site still holds %s under the names they are built with" % unhashed)
    expected = SITE_FILES | {name for names in named.values() for name in names}
    check(files == expected, "the site holds %s besides, and lacks %s" % (sorted(files - expected),
                                                                         sorted(expected - files)))
    b.call("Network.enable")
    icon = None
    for page, ready in [("index.html", "typeof Module !== 'undefined' && Module.calledRun === true"),
                        ("replay.html", "typeof createKwsim === 'function'")]:
        b.events.clear()
        b.navigate(url + page)
        b.wait_for(ready, 30)
        if page == "replay.html":  # kwsim's module is fetched when a replay is run
            b.evaluate("replayFinalLine('').then(() => true)", timeout=60)
        b.pump(0.5)
        answers = {e["params"]["response"]["url"][len(url):]: e["params"]["response"]["status"]
                   for e in b.events if e["method"] == "Network.responseReceived"}
        failed = [e["params"].get("errorText") for e in b.events if e["method"] == "Network.loadingFailed"]
        check(not failed, "%s: requests failed: %s" % (page, failed))
        check(all(status == 200 for status in answers.values()), "%s: answers %s" % (page, answers))
        check(all(answers.get(name) == 200 for name in named[page]), "%s: fetched %s, not %s" % (page, answers, named[page]))
        check(b.evaluate("document.querySelector('link[rel=icon]').getAttribute('href')") == "favicon.png",
              "%s does not name the icon" % page)
        icon = icon or answers.get("favicon.png")  # the second page may take it from the cache
    check(icon == 200, "the icon was not fetched")
    size = sum(os.path.getsize(os.path.join(WEB, name)) for name in named["index.html"])
    for where, least in [(url, 1), (url + SLOW_GZIP_SITE[1:], 5)]:
        shown = loading_shown(b, where + "index.html")
        figures = [LOADING.match(text) for text in shown[1:-1]]
        check(shown[0] == "Loading\u2026" and shown[-1] == "Starting\u2026" and all(figures) and len(figures) >= least,
              "%s: \"Loading\" showed %s" % (where, shown))
        percents = [int(f.group(1)) for f in figures]
        check(percents == sorted(percents) and percents[-1] < 100 and
              all(int(f.group(3)) == round(size / 1024) and int(f.group(2)) <= int(f.group(3)) for f in figures),
              "%s: \"Loading\" showed %s for the %d KB of the module and script" % (where, shown, round(size / 1024)))
        check(not b.evaluate(LOADING_SHOWN), "%s: \"Loading\" stays once the game has loaded" % where)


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

# The world's keys as kwHeldGameKeys gives them, a bit each.
KEY_BITS = {"up": 1, "down": 2, "left": 4, "right": 8, "space": 16, "ctrl": 32}

# (what, buttons pressed, left stick x and y, the keys the world sees)
PAD_ROWS = [
    ("nothing", [], [0, 0], []),
    ("D-pad up", [12], [0, 0], ["up"]),
    ("D-pad down", [13], [0, 0], ["down"]),
    ("D-pad left", [14], [0, 0], ["left"]),
    ("D-pad right", [15], [0, 0], ["right"]),
    ("south", [0], [0, 0], ["space"]),
    ("west", [2], [0, 0], ["ctrl"]),
    ("right shoulder", [5], [0, 0], ["ctrl"]),
    ("right trigger", [7], [0, 0], ["ctrl"]),
    ("east, north, left shoulder and trigger", [1, 3, 4, 6], [0, 0], []),
    ("stick right", [], [1, 0], ["right"]),
    ("stick up", [], [0, -1], ["up"]),
    ("stick down and left", [], [-0.7, 0.7], ["down", "left"]),
    ("stick inside the dead zone", [], [0.15, -0.15], []),
    ("walk, aim up, jump and fire", [15, 0, 2], [0, -1], ["up", "right", "space", "ctrl"]),
]


def held_keys(b):
    mask = b.evaluate("kwHeldAfterFrames()")
    return sorted(name for name, bit in KEY_BITS.items() if mask & bit)


def case_gamepad(b, url):
    """A gamepad in the standard layout, through the Gamepad API, read once a frame: Back+North
    asks for fullscreen as F1 does (a browser refuses it to a page that no key, click or tap has
    touched lately: the game's question; just after a key it switches); each button and stick sector as on the desktop; a pad and the
    keyboard hold one key; a pad pulled out leaves nothing held; a pad in no standard layout is
    named and not used; Start alone does nothing, Back+Start ends the game."""
    script = b.call("Page.addScriptToEvaluateOnNewDocument", source=PADS)["identifier"]
    Page(b, url, start=None)  # the pad's first button starts the game
    check(b.evaluate("document.getElementById('pads').textContent") == "", "a pad named before one was plugged in")
    b.evaluate("kwPlugPad(0, 'standard')")
    named = b.evaluate("document.getElementById('pads').textContent")
    check("Test pad 0" in named and "not used" not in named, "the page does not name the pad: %r" % named)

    b.evaluate("kwSetPad(0, [8, 3], [0, 0])")
    b.wait_for("kwPage.state.asking", 10)
    check(not b.evaluate(WAITING), "the pad's first buttons did not start the game")
    check(not b.evaluate(FULLSCREEN), "fullscreen without a key, click or tap")
    b.evaluate("kwSetPad(0, [], [0, 0]); document.getElementById('question-yes').click(); true")
    b.evaluate("kwHeldAfterFrames()")
    check(not b.evaluate("kwPage.state.asking || document.body.classList.contains('ended')"),
          "the game did not go on after Yes")

    for what, pressed, axes, keys in PAD_ROWS:
        b.evaluate("kwSetPad(0, %s, %s)" % (json.dumps(pressed), json.dumps(axes)))
        held = held_keys(b)
        check(held == sorted(keys), "%s: the world sees %s, not %s" % (what, held, sorted(keys)))

    # One key from two sources: up only once neither holds it.
    b.evaluate("kwSetPad(0, [15], [0, 0])")
    b.hold("ArrowRight")
    b.evaluate("kwSetPad(0, [], [0, 0])")
    check(held_keys(b) == ["right"], "the keyboard's Right let go with the pad's")
    b.evaluate("kwSetPad(0, [15], [0, 0])")
    b.release("ArrowRight")
    check(held_keys(b) == ["right"], "the pad's Right let go with the keyboard's")

    # Just after a key, Back+North gets fullscreen as F1 does, and leaves it again.
    for into in (True, False):
        b.evaluate("kwSetPad(0, [8, 3], [0, 0])")
        b.wait_for(FULLSCREEN if into else "!(%s)" % FULLSCREEN, 10)
        b.evaluate("kwSetPad(0, [], [0, 0])")
        b.evaluate("kwHeldAfterFrames()")
    check(not b.evaluate("kwPage.state.asking || document.body.classList.contains('ended')"),
          "the game did not go on after fullscreen by pad")

    # Pulled out while walking left: nothing held.
    b.evaluate("kwSetPad(0, [14], [-1, 0])")
    check(held_keys(b) == ["left"], "the pad does not walk left")
    b.evaluate("kwUnplugPad(0)")
    check(held_keys(b) == [], "keys held after the pad was pulled out: %s" % held_keys(b))
    check(b.evaluate("document.getElementById('pads').textContent") == "", "a pulled-out pad still named")

    # A pad the browser cannot lay out: named, not read.
    b.evaluate("kwPlugPad(1, ''); kwSetPad(1, [15, 0], [1, 0])")
    check(held_keys(b) == [], "a pad in no standard layout holds keys")
    check("not used" in b.evaluate("document.getElementById('pads').textContent"), "the page does not say so")

    b.evaluate("kwPlugPad(2, 'standard'); kwSetPad(2, [9], [0, 0])")
    b.evaluate("kwHeldAfterFrames()")
    b.pump(0.2)
    check(not b.evaluate("document.body.classList.contains('ended')"), "Start alone ended the game")
    b.evaluate("kwSetPad(2, [8, 9], [0, 0])")
    b.wait_for("document.body.classList.contains('ended')", 10)
    check(b.evaluate("kwPage.state.ended") == 0, "Back+Start ended with status %s" % b.evaluate("kwPage.state.ended"))
    b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)


# (what, the pad's button that answers, whether it is Yes)
PAD_ANSWER_ROWS = [("south", 0, True), ("east", 1, False)]


def case_pad_question(b, url):
    """A pad that raised the page's question answers it: Back+North with nothing else touched
    asks (the browser refuses fullscreen), the game waits; south is Yes (the game goes on in the
    page), east is No ("Program Will Now Close.", status 1)."""
    script = b.call("Page.addScriptToEvaluateOnNewDocument", source=PADS)["identifier"]
    for what, button, yes in PAD_ANSWER_ROWS:
        Page(b, url, start=None)
        b.evaluate("kwPlugPad(0, 'standard'); kwSetPad(0, [8, 3], [0, 0])")
        b.wait_for("kwPage.state.asking", 10)
        check(b.evaluate("getComputedStyle(document.querySelector('#question .pad-answer')).display") != "none",
              "%s: the question does not say how a pad answers it" % what)
        b.evaluate("kwSetPad(0, [], [0, 0])")
        frames = b.evaluate(FRAMES_RUN)
        b.evaluate("kwHeldAfterFrames()")
        check(b.evaluate("kwPage.state.asking") and b.evaluate(FRAMES_RUN) == frames,
              "%s: the game ran on under the question, or letting go answered it" % what)
        b.evaluate("kwSetPad(0, [%d], [0, 0])" % button)
        b.wait_for("document.getElementById('question').hidden", 10)
        b.evaluate("kwSetPad(0, [], [0, 0])")
        if yes:
            runs_on(b, "%s: the game did not go on after Yes" % what)
            check(not b.evaluate("document.body.classList.contains('ended') || kwPage.state.asking"),
                  "%s: the game ended or asks again after Yes" % what)
        else:
            b.wait_for("document.body.classList.contains('ended')", 10)
            check(b.evaluate("kwPage.state.ended") == 1, "%s: No ended the game with status %s"
                  % (what, b.evaluate("kwPage.state.ended")))
            check("Program Will Now Close." in b.evaluate("document.getElementById('messages').textContent"),
                  "%s: the page does not say \"Program Will Now Close.\"" % what)
    b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)


# --- runs: recorded, saved, watched, shared ---

RUN_LINE = "document.getElementById('run-line').textContent"
RUN_ABOUT = "document.getElementById('run-about').textContent"
RUN_MESSAGE = "document.getElementById('run-message').textContent"
RUN_KIND = "kwRuns.state.kind"
RUN_FILE_NAME = re.compile(r"^kwshooter-\d{4}-\d{2}-\d{2}-\d{6}\.replay$")


def kwsim(path):
    """What kwsim --final prints for a file: (status, standard output, standard error)."""
    done = subprocess.run([KWSIM, "--final", path], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


@functools.lru_cache(maxsize=None)
def world_start():
    """The player at a game's start, as kwsim has it after one frame with no key."""
    done = subprocess.run([KWSIM, "--final", "-"], input="frequency 60\nframe 1\n", capture_output=True, text=True,
                          check=True)
    return json.loads(done.stdout)["player"]


def play_some(b, seconds):
    """Keys as a player presses them: walking, jumping and firing, several at once. Each part
    lasts its share of `seconds`, and until the world has held its keys in a frame."""
    for press, release, share, held in [(["ControlLeft", "ArrowRight"], [], 1 / 2, "ctrl right"),
                                        (["Space"], ["ArrowRight"], 1 / 4, "ctrl space"),
                                        ([], ["Space"], 1 / 4, "ctrl")]:
        since = b.evaluate("_kwRecordingSize()")
        b.hold(*press)
        b.release(*release)
        b.pump(seconds * share)
        b.wait_for("UTF8ToString(_kwRecording() + %d, _kwRecordingSize() - %d).split('\\n').some((l) =>"
                   " l.startsWith('frame ') && l.split(' ').slice(2).sort().join(' ') === %s)"
                   % (since, since, json.dumps(held)), 30)
    b.release("ControlLeft")


class Downloads:
    """Downloads of the page go to a temporary folder of their own, removed at the end."""

    def __init__(self, b):
        self.b = b
        self.folder = tempfile.mkdtemp(prefix="kw-downloads-")
        b.call("Browser.setDownloadBehavior", session=False, behavior="allow", downloadPath=self.folder,
               eventsEnabled=True)

    def take(self, click, timeout=10):
        """Clicks (a script) and waits for the download it starts: its path."""
        self.b.events = [e for e in self.b.events if not e["method"].startswith("Browser.download")]
        self.b.evaluate(click + "; true")
        deadline = time.time() + timeout
        while time.time() < deadline:
            named = [e["params"] for e in self.b.events if e["method"] == "Browser.downloadWillBegin"]
            done = [e["params"] for e in self.b.events if e["method"] == "Browser.downloadProgress"
                    and e["params"]["state"] in ("completed", "canceled")]
            if named and done:
                check(done[0]["state"] == "completed", "the download was cancelled")
                return os.path.join(self.folder, named[0]["suggestedFilename"])
            self.b.pump(0.1)
        raise Failure("no download after %s" % click)

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


CANVAS_TOP = "Module.canvas.getBoundingClientRect().top"


def case_save(b, url):
    """Every game is recorded as it is played: Save this run, during the game and once it has
    ended, downloads the recording under a name with its date and time, and kwsim --final on
    each file gives exactly the line the page shows for the run's last frame; a second game's
    file holds that game alone."""
    downloads = Downloads(b)
    try:
        Page(b, url)
        saved = []
        for when in ("during the game", "after Escape", "a second game, after New game"):
            if when.startswith("a second game"):
                b.evaluate("document.querySelector('#ended .new-game').click(); true")
                b.wait_for("%s === 'game'" % RUN_KIND, 10)
                start_game(b, "key")
            play_some(b, 1.2)
            if when == "during the game":
                # Frames whose clock reads what the last one read (as right after a hold): each
                # still lasts a tick, since the archive's main board refuses a frame of no time.
                since = b.evaluate("_kwRecordingSize()")
                b.evaluate("window.kwClockStill = 4; true")
                b.wait_for("window.kwClockStill === 0 && _kwRecordingSize() > %d + 200" % since, 10)
                text = b.evaluate("UTF8ToString(_kwRecording() + %d, _kwRecordingSize() - %d)" % (since, since))
                ticks = [int(line.split()[1]) for line in text.splitlines() if line.startswith("frame ")]
                check(ticks and min(ticks) >= 1 and ticks.count(1) >= 3,
                      "frames while the clock stood still lasted %s ticks" % ticks)
            if when == "after Escape":
                b.press("Escape")
                b.wait_for("document.body.classList.contains('ended')", 10)
                check(b.evaluate("kwPage.state.ended") == 0,
                      "the game ended with status %s" % b.evaluate("kwPage.state.ended"))
                check("Last frame of your game" in b.evaluate(RUN_ABOUT),
                      "%s: no line for the game's last frame" % when)
                click = "document.querySelector('#ended .save-run').click()"  # the one over the ended game
            else:
                click = "document.querySelector('#runs .save-run').click()"
                named = b.evaluate("[document.querySelector('#runs .save-run').textContent,"
                                   " document.getElementById('share-run').textContent]")
                check(named == ["Save this run", "Share by link"], "%s: the buttons say %s" % (when, named))
            top = b.evaluate(CANVAS_TOP)
            path = downloads.take(click)
            line = b.evaluate(RUN_LINE)
            check(b.evaluate(CANVAS_TOP) == top, "%s: the run's line moved the canvas from %s to %s"
                  % (when, top, b.evaluate(CANVAS_TOP)))
            check(RUN_FILE_NAME.match(os.path.basename(path)), "%s: the file is named %s" % (when, path))
            status, out, err = kwsim(path)
            check(status == 0 and not err, "%s: kwsim says %r (status %d)" % (when, err, status))
            check(out == line + "\n", "%s: kwsim --final gives\n%s\nthe page shows\n%s" % (when, out, line))
            with open(path) as f:
                saved.append(f.read())
        for what, text in zip(("during the game", "after Escape"), saved):
            check(text.startswith("frequency ") and " right" in text and " ctrl" in text and " space" in text,
                  "%s: the recording lacks the keys the world saw: %r" % (what, text[:200]))
        check(saved[1].startswith(saved[0]) and len(saved[1]) > len(saved[0]),
              "the recording after Escape does not go on from the one saved during the game")
        check(saved[2].count("frequency ") == 1 and not saved[2].startswith(saved[1]),
              "the second game's recording holds the first game's too")
    finally:
        downloads.close()


GAME_OVER = "JSON.parse(%s).gameOver" % LATEST_LINE
NEW_GAME_OFFERED = ("!document.getElementById('new-game').hidden ||"
                    " getComputedStyle(document.getElementById('again')).display !== 'none'")


def element_centre(b, selector):
    return b.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))


def again_by_touch(b, url):
    p = touch_page(b, url, hold=FIRST_FRAME)
    check(not b.evaluate(NEW_GAME_OFFERED), "New game is offered while the game is in progress")
    b.evaluate("kwRelease()")
    touches(b, {1: p.controls["jump"][:2]})
    b.wait_for(GAME_OVER, 120)
    touches(b, {})
    b.wait_for("getComputedStyle(document.getElementById('again')).display !== 'none'", 10)
    check(not b.evaluate("document.body.classList.contains('ended')"), "Game Over ended the game")
    touches(b, {1: element_centre(b, "#again")})
    touches(b, {})


DESKTOP = dict(width=1920, height=1080, deviceScaleFactor=1, mobile=False)


def desktop(b):
    b.call("Emulation.setTouchEmulationEnabled", enabled=False)
    b.call("Emulation.setDeviceMetricsOverride", **DESKTOP)


def again_by_pad(b, url):
    desktop(b)
    Page(b, url, start=None)
    b.evaluate("kwPlugPad(0, 'standard'); kwSetPad(0, [0], [0, 0])")  # south: jumps, and starts the game
    b.wait_for("!%s && %s > 0" % (WAITING, FRAMES_RUN), 10)
    b.evaluate("kwSetPad(0, [], [0, 0])")
    b.evaluate("kwSetPad(0, [9], [0, 0])")
    b.evaluate("kwHeldAfterFrames()")
    b.evaluate("kwSetPad(0, [], [0, 0])")
    b.evaluate("kwHeldAfterFrames()")
    check(b.evaluate(RUN_KIND) == "game" and not b.evaluate(WAITING),
          "Start alone during the game did something")
    b.wait_for(FRAMES_RUN + " > 10", 30)  # a recording of some frames, for the row to save
    b.evaluate("kwSetPad(0, [8, 9], [0, 0])")
    b.wait_for("document.body.classList.contains('ended')", 10)
    b.evaluate("kwSetPad(0, [8], [0, 0])")  # Start let go first, then Back
    b.evaluate("kwHeldAfterFrames()")
    b.evaluate("kwSetPad(0, [], [0, 0])")
    b.evaluate("kwHeldAfterFrames()")
    check(b.evaluate(RUN_KIND) is None, "letting go of Back+Start started a game")
    b.evaluate("kwSetPad(0, [8, 9], [0, 0])")  # pressed again once the game has ended: still no New game
    b.evaluate("kwHeldAfterFrames()")
    b.evaluate("kwSetPad(0, [], [0, 0])")
    b.evaluate("kwHeldAfterFrames()")
    check(b.evaluate(RUN_KIND) is None, "Back+Start pressed after the game had ended started a New game")
    b.evaluate("kwSetPad(0, [9], [0, 0])")


def again_by_mouse(b, url):
    desktop(b)
    Page(b, url + ARCHIVE_SITE[1:], hold=FIRST_FRAME)
    check(not b.evaluate(NEW_GAME_OFFERED), "New game is offered while the game is in progress")
    b.evaluate("kwRelease()")
    b.hold("Space")
    b.wait_for(GAME_OVER, 120)
    b.release("Space")
    b.wait_for("!document.getElementById('new-game').hidden", 10)
    b.evaluate("kwRuns.runCompleted(); true")  # as the game says of a frame that completes the level
    check(not b.evaluate(SUBMIT_HIDDEN), "a completed game is not offered to the site's archive")
    b.click(*element_centre(b, "#new-game"))


SUBMIT_HIDDEN = "document.getElementById('submit-run').hidden"
# (how New game is given, what brings the game to it)
AGAIN_ROWS = [("touch, after Game Over", again_by_touch), ("pad, after Back+Start", again_by_pad),
              ("mouse, after Game Over", again_by_mouse)]


def case_again(b, url):
    """Every player can start again: once the game is over (its world running on) or has ended,
    New game is in reach (a button over the canvas for touch, Start alone on a pad, the page's
    New game for a mouse), asks nothing, and the new game waits for its player; the first
    game's recording stays savable, ending in the line the page showed for it."""
    script = b.call("Page.addScriptToEvaluateOnNewDocument", source=PADS)["identifier"]
    downloads = Downloads(b)
    try:
        for what, bring in AGAIN_ROWS:
            b.events.clear()
            bring(b, url)
            b.wait_for("%s === 'game' && %s" % (RUN_KIND, WAITING), 10)
            check(not [e for e in b.events if e["method"] == "Page.javascriptDialogOpening"]
                  and not b.evaluate("kwPage.state.asking"), "%s: New game asked a question" % what)
            check(b.evaluate(SUBMIT_HIDDEN), "%s: Submit is offered for the new game, which has completed nothing" % what)
            check(b.evaluate(FRAMES_RUN) == 0 and not b.evaluate(NEW_GAME_OFFERED),
                  "%s: the new game did not start afresh (%s frames, New game offered: %s)"
                  % (what, b.evaluate(FRAMES_RUN), b.evaluate(NEW_GAME_OFFERED)))
            first = b.evaluate(LATEST_LINE)
            path = downloads.take("document.querySelector('#runs .save-run').click()")
            status, out, err = kwsim(path)
            check(status == 0 and out == first + "\n" and json.loads(first)["frame"] > 10,
                  "%s: the first game's recording, saved, gives %r (%r), the page %r" % (what, out, err, first))
            os.remove(path)
            start_game(b, "key")
            b.press("Escape")  # the next row's page opens without the leave-page question
            b.wait_for("document.body.classList.contains('ended')", 10)
    finally:
        downloads.close()
        b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)


def choose_file(b, path):
    b.call("DOM.enable")
    root = b.call("DOM.getDocument")["root"]["nodeId"]
    node = b.call("DOM.querySelector", nodeId=root, selector="#watch-file")["nodeId"]
    b.call("DOM.setFileInputFiles", nodeId=node, files=[path])


def drop_file(b, path):
    x, y = b.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    data = {"items": [], "files": [path], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        b.call("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)


# Scripts that kwsim rejects, each given as a player would give it.
REJECTED = [("chosen", "frame 1\nbogus\n"), ("chosen", "frame 1 jump\n"), ("dropped", "repeat 0 5\n"),
            ("chosen", "frame 1\nfrequency 60\n"), ("dropped", "frame ten\n"), ("chosen", "\x89PNG\r\n\x1a\n")]
# Replays that kwsim takes but that hold no frame to watch.
NO_FRAMES = [("chosen", ""), ("dropped", "# a note, and nothing else\n\n# another\n")]
WIN_SECONDS = 1032 / 60  # tests/replays/win.replay: 1032 frames at 60 frames a second


def level_complete_shown(p):
    """White strokes of "Level Complete" above the centre line, on the last screenshot. Shown
    larger (in fullscreen) they are blended with what is around them."""
    scale = p.css_size[0] / W
    _, line = p.at(0, 0)
    box = [int(v * scale) for v in (500, 320, 1250, line - 6)]
    return p.count(*box, WHITE, 3 if scale == 1 else 80) > 500


def case_watch(b, url):
    """A replay chosen with Watch a run, or dropped on the page, plays in the canvas at its
    recorded pace: the winning replay ends showing "Level Complete", not long before its
    recorded time, with kwsim's final line. The game in progress ends, and its recording stays
    savable. A file that kwsim rejects is rejected with kwsim's message, and nothing is played."""
    p = Page(b, url)
    work = tempfile.mkdtemp(prefix="kw-watch-", dir=WORK)
    play_some(b, 0.6)
    for i, (how, script) in enumerate(REJECTED):
        path = os.path.join(work, "bad%d.replay" % i)
        with open(path, "w", newline="") as f:
            f.write(script)
        status, _, err = kwsim(path)
        check(status == 2 and err.startswith("kwsim: "), "kwsim takes %r" % script)
        b.evaluate("document.getElementById('run-message').textContent = ''; true")
        (choose_file if how == "chosen" else drop_file)(b, path)
        b.wait_for(RUN_MESSAGE, 10)
        message = b.evaluate(RUN_MESSAGE)
        check(message == "Cannot watch bad%d.replay: %s" % (i, err[len("kwsim: "):].strip()),
              "%r %s: the page says %r, kwsim %r" % (script, how, message, err))
        check(b.evaluate(RUN_KIND) == "game", "%r %s: the game is no longer in progress" % (script, how))
    for i, (how, script) in enumerate(NO_FRAMES):
        path = os.path.join(work, "empty%d.replay" % i)
        with open(path, "w", newline="") as f:
            f.write(script)
        status, out, err = kwsim(path)
        check(status == 0 and not out and not err, "kwsim does not take %r as a replay without frames" % script)
        b.evaluate("document.getElementById('run-message').textContent = ''; true")
        (choose_file if how == "chosen" else drop_file)(b, path)
        b.wait_for(RUN_MESSAGE, 10)
        message = b.evaluate(RUN_MESSAGE)
        check(message == "Cannot watch empty%d.replay: it holds no frame to watch (the file is empty, or holds comments"
              " alone)" % i, "%r %s: the page says %r" % (script, how, message))
        check(b.evaluate(RUN_KIND) == "game" and not b.evaluate("document.body.classList.contains('watching')"),
              "%r %s: the game is no longer in progress" % (script, how))
    check("Last frame" not in b.evaluate(RUN_ABOUT), "a rejected file ended the game")
    runs_on(b, "the game stopped after a rejected file")

    win = os.path.join(SOURCE, "tests", "replays", "win.replay")
    status, native, _ = kwsim(win)
    for how, path, expected_seconds in [("dropped", os.path.join(SOURCE, "tests", "replays", "critter_bullet.replay"), 0),
                                        ("chosen", win, WIN_SECONDS)]:
        name = os.path.basename(path)
        start = time.time()
        (choose_file if how == "chosen" else drop_file)(b, path)
        b.wait_for("%s === 'watch'" % RUN_KIND, 10)
        b.wait_for("%s.includes(%s)" % (RUN_ABOUT, json.dumps(name)), expected_seconds + 30)
        elapsed = time.time() - start
        check(elapsed > 0.9 * expected_seconds, "%s %s: its last frame came after %.1f s, not about %.1f s"
              % (name, how, elapsed, expected_seconds))
        status, out, _ = kwsim(path)
        check(b.evaluate(RUN_LINE) + "\n" == out, "%s %s: the page's last line is not kwsim's" % (name, how))
    check(b.evaluate("document.querySelector('#runs .save-run').hidden") is False, "the ended game cannot be saved")
    named = b.evaluate("[document.querySelector('#runs .save-run').textContent,"
                       " document.getElementById('share-run').textContent]")
    check(named == ["Save your last game", "Share your last game by link"], "while watching the buttons say %s" % named)
    b.pump(0.3)
    p.shot("level-complete")
    check(level_complete_shown(p), "no white \"Level Complete\" on the last picture")
    # The picture stays, also in the new window of fullscreen and back; Escape closes the
    # replay, and New game plays again.
    a = open(p.shot("kept-a"), "rb").read()
    b.pump(0.4)
    check(open(p.shot("kept-b"), "rb").read() == a, "the last picture did not stay")
    for entered in (True, False):
        b.press("F1")
        b.wait_for(FULLSCREEN if entered else "document.fullscreenElement === null", 10)
        game_followed(b)
        p.measure()
        p.shot("kept-fullscreen" if entered else "kept-windowed")
        check(level_complete_shown(p), "no \"Level Complete\" %s fullscreen" % ("in" if entered else "after"))
    b.press("Escape")
    b.wait_for("document.body.classList.contains('ended')", 10)
    check("The replay has ended" in b.evaluate("document.getElementById('ended').textContent"),
          "the page does not say that the replay has ended")
    b.evaluate("document.querySelector('#ended .new-game').click(); true")
    b.wait_for("%s === 'game'" % RUN_KIND, 10)
    check(b.evaluate(WAITING) and b.evaluate(FRAMES_RUN) == 0, "New game after a replay does not wait for its player")
    hold_when(b, FIRST_FRAME)
    start_game(b)
    hold_until(b, "the new game's first frame")
    p.shot("new-game")
    check(p.count(200, 0, 320, H, PLAYER) > 2000, "New game: the player is not at the start")


def share_link(b):
    b.evaluate("document.getElementById('share-run').click(); true")
    b.wait_for("!document.getElementById('run-link').hidden || %s" % RUN_MESSAGE, 10)
    return b.evaluate("document.getElementById('link-text').value"), b.evaluate(RUN_MESSAGE)


def open_link(b, link):
    """A link opened in the tab, as a friend opens it (from another page)."""
    b.navigate("about:blank")
    b.navigate(link)
    b.wait_for("typeof Module !== 'undefined' && Module.calledRun === true", 30)


def packed_link(url, script):
    """A link made as the page makes one, of any script."""
    data = base64.urlsafe_b64encode(zlib.compress(script.encode())).decode().rstrip("=")
    return url + "index.html#run=" + data


# The recording as it is when Share by link is clicked (read in the same task as the click,
# so that no frame comes between), in base64.
SHARE_TAKING_BYTES = """(() => {
  const at = _kwRecording(), bytes = HEAPU8.slice(at, at + _kwRecordingSize());
  document.getElementById('share-run').click();
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary);
})()"""
LINK_LIMIT = 8192
# (the link's length, whether the page shares it)
LINK_LIMIT_ROWS = [(LINK_LIMIT, True), (LINK_LIMIT + 1, False)]


def link_bytes(link):
    """The deflated recording that a link holds (the page leaves base64's padding off)."""
    data = link.split("#run=")[1]
    return base64.urlsafe_b64decode(data + "=" * (-len(data) % 4))


def share_afresh(b, click="document.getElementById('share-run').click(); true"):
    """Share by link with nothing left of the share before: the page's answer, and what `click` gave."""
    b.evaluate("document.getElementById('run-link').hidden = true; document.getElementById('run-message').textContent"
               " = ''; true")
    given = b.evaluate(click)
    b.wait_for("!document.getElementById('run-link').hidden || %s" % RUN_MESSAGE, 10)
    return b.evaluate("document.getElementById('link-text').value"), b.evaluate(RUN_MESSAGE), given


def case_link(b, url):
    """Share by link puts a short run in the address's fragment, and opening the link plays it
    to the same final line; links have no base64 padding, whatever the length of what they
    pack. A link of up to 8,192 characters is made, a longer one is not: the page says so and
    offers the file. A damaged link says so and plays nothing."""
    Page(b, url)
    # The recording grows as the game goes on: shared now and again until its packed bytes
    # have come to each length modulo 3 (base64 pads two of them with '=').
    by_rest = {}
    for _ in range(60):
        frames = b.evaluate(FRAMES_RUN)
        b.wait_for("%s > %d" % (FRAMES_RUN, frames + 2), 10)
        shared, message, taken = share_afresh(b, SHARE_TAKING_BYTES)
        check(shared and not message, "no link while the game goes on: %r" % message)
        by_rest.setdefault(len(link_bytes(shared)) % 3, (shared, base64.b64decode(taken)))
        if len(by_rest) == 3:
            break
    check(len(by_rest) == 3, "the packed recordings came only to the lengths %s modulo 3" % sorted(by_rest))
    for rest, (shared, taken) in sorted(by_rest.items()):
        check("=" not in shared.split("#run=")[1],
              "packed bytes of %d modulo 3: the link has padding: ...%s" % (rest, shared[-8:]))
        check(zlib.decompress(link_bytes(shared)) == taken,
              "packed bytes of %d modulo 3: the link does not hold the recording" % rest)
    play_some(b, 1.0)
    b.press("Escape")
    b.wait_for("document.body.classList.contains('ended')", 10)
    recorded = b.evaluate(RUN_LINE)
    link, message = share_link(b)
    check(link.startswith(url + "index.html#run=") and not message, "no link: %r" % message)
    check(re.match(r"^[A-Za-z0-9_-]+$", link.split("#run=")[1]), "the link is not URL-safe: %s" % link)
    print("a %d-frame run: a link of %d characters" % (json.loads(recorded)["frame"], len(link)))
    # The limit itself: the page's address made longer (by a query the page ignores) brings
    # this run's link to the limit, then past it.
    at_limit = None
    for length, made in LINK_LIMIT_ROWS:
        b.evaluate("history.replaceState(null, '', 'index.html?' + 'x'.repeat(%d)); true" % (length - len(link) - 1))
        shared, message, _ = share_afresh(b)
        if made:
            check(len(shared) == length and shared.endswith(link.split("#run=")[1]) and not message,
                  "a link of %d characters is not made: %r" % (length, message))
            at_limit = shared
            continue
        check(b.evaluate("document.getElementById('run-link').hidden"),
              "a link of %d characters is made: the limit is not %d" % (len(shared), LINK_LIMIT))
        check("too long for a link (%d characters; a link holds %d)" % (length, LINK_LIMIT) in message,
              "a link of %d characters: the page says %r" % (length, message))
        check(b.evaluate("document.activeElement.classList.contains('save-run')"), "the file is not offered instead")

    open_link(b, at_limit)
    b.wait_for("%s === 'watch'" % RUN_KIND, 10)
    b.wait_for("%s.includes('link')" % RUN_ABOUT, 30)
    check(b.evaluate(RUN_LINE) == recorded, "the link's run ends in another line than the recorded one")
    check(b.evaluate("location.href") == at_limit, "the address no longer holds the run's link")
    # A file watched after it: the address forgets the link (a reload would play the link again).
    choose_file(b, os.path.join(SOURCE, "tests", "replays", "critter_bullet.replay"))
    b.wait_for("kwRuns.state.watching === 'critter_bullet.replay'", 10)
    check(b.evaluate("location.hash") == "", "watching a file after the link left %s in the address"
          % b.evaluate("location.hash")[:20])
    # A damaged link put into the address of the open page: the run on the page stays.
    b.evaluate("location.hash = %s; true" % json.dumps("#run=" + link.split("#run=")[1][:-5]))
    b.wait_for(RUN_MESSAGE, 10)
    check("damaged" in b.evaluate(RUN_MESSAGE) and b.evaluate(RUN_KIND) == "watch",
          "a damaged link in the open page: %r, %s" % (b.evaluate(RUN_MESSAGE), b.evaluate(RUN_KIND)))

    data = link.split("#run=")[1]
    damaged = [
        ("cut short", link[:-5], "damaged"),
        ("a character changed", link[:-12] + ("A" if data[-12] != "A" else "B") + link[-11:], "damaged"),
        ("a character no link has", link[:-3] + "%21" + link[-3:], "damaged"),
        # Characters of other base64 alphabets and of pasting: refused as they are, not decoded.
        ("a '+' in it", link[:-12] + "+" + link[-11:], "characters that no run's link has"),
        ("a '/' in it", link[:-12] + "/" + link[-11:], "characters that no run's link has"),
        ("base64's '=' padding", link + "==", "characters that no run's link has"),
        ("a space in it", link[:-12] + "%20" + link[-12:], "characters that no run's link has"),
        ("a script kwsim rejects", packed_link(url, "frequency 60\nframe 1 jump\n"), "line 2: unknown key 'jump'"),
        ("nothing after #run=", url + "index.html#run=", "the link holds no run (nothing follows its #run=)"),
    ]
    for what, bad, says in damaged:
        open_link(b, bad)
        b.wait_for(RUN_MESSAGE, 10)
        b.pump(0.3)
        message = b.evaluate(RUN_MESSAGE)
        check(says in message and message.startswith("Cannot watch the run in this link"),
              "%s: the page says %r" % (what, message))
        check(b.evaluate(RUN_KIND) is None and not b.evaluate("document.getElementById('run-state').hidden === false"),
              "%s: something was played" % what)
        check("Nothing to watch" in b.evaluate("document.getElementById('ended').textContent"),
              "%s: the page does not say there is nothing to watch" % what)

    # The links without their padding open to the recordings they were made of.
    for rest, (shared, taken) in sorted(by_rest.items()):
        path = os.path.join(WORK, "shared-%d.replay" % rest)
        with open(path, "wb") as f:
            f.write(taken)
        _, final, _ = kwsim(path)
        open_link(b, shared)
        b.wait_for("%s === 'watch'" % RUN_KIND, 10)
        b.wait_for("%s.includes('link')" % RUN_ABOUT, 30)
        check(b.evaluate(RUN_LINE) + "\n" == final,
              "packed bytes of %d modulo 3: the link's run does not end as its recording does" % rest)


# --- races: a ghost drawn beside the player ---

GHOST = (255, 102, 255)
REPLAY_CODES = {"up": "ArrowUp", "down": "ArrowDown", "left": "ArrowLeft", "right": "ArrowRight", "ctrl": "ControlLeft",
                "space": "Space"}
# The page's keys set from inside it, before each frame the game runs: kwDrive(plan) holds plan[n]'s
# codes for frame n + 1 (n the frames run so far), whatever the frame rate, until the plan ends.
DRIVE = """window.kwDrive = (plan) => new Promise((done) => {
  let held = [];
  const key = (type, code) => window.dispatchEvent(new KeyboardEvent(type, { code, key: code }));
  const hold = (codes) => {
    for (const c of held) if (!codes.includes(c)) key('keyup', c);
    for (const c of codes) if (!held.includes(c)) key('keydown', c);
    held = codes;
  };
  const step = () => {
    const n = _kwFramesRun();
    if (n >= plan.length) { hold([]); done(n); return; }
    hold(plan[n]);
    requestAnimationFrame(step);
  };
  hold(plan[0]);
  requestAnimationFrame(step);
}); true"""
BEST = "JSON.parse(localStorage.getItem('kwBestRun'))"


def frame_plan(path):
    """The codes of the keys held in each frame of a replay script."""
    plan = []
    for line in open(path):
        words = line.split("#")[0].split()
        if words and words[0] in ("frame", "repeat"):
            frames, keys = (1, words[2:]) if words[0] == "frame" else (int(words[1]), words[3:])
            plan += [[REPLAY_CODES[k] for k in keys]] * frames
    return plan


def kwsim_race(ghost, script, png=None):
    """kwsim --ghost's lines for a script against a ghost (both files), drawing the race with png."""
    done = subprocess.run([KWSIM, "--ghost", ghost] + (["--png", png] if png else []) + [script], capture_output=True,
                          text=True)
    check(done.returncode == 0, "kwsim --ghost: %s" % done.stderr)
    return done.stdout


def raced_lines(b):
    return b.evaluate("UTF8ToString(_kwRaceLines())")


def case_race(b, url):
    """A game that completes the level on the page (kwsolve's winning keys at 20 frames a second,
    the rate of this case's clock, set frame by frame) is kept in the browser's storage as the
    player's best, its recording to the completing frame, and a page reloaded keeps it: Race
    your best races it, the ghost drawn in its colour where kwsim --ghost --png of the page's own
    recording puts it, the differences kwsim's and the latest written in the corner; New game
    races it again, and Play alone plays without it. A run watched from a shared link is raced
    from its page (Race this run). A best that kwsim rejects is refused in its words, no race started."""
    p = Page(b, url, start=None)
    b.evaluate(DRIVE)
    # At 20 frames a second (this case's steady clock) the page's world is kwsolve's at 20: its
    # winning keys win on the page too, in 366 frames.
    win = os.path.join(SOURCE, "tests", "replays", "ghosts", "win_20fps.replay")
    check(b.evaluate("document.getElementById('race-best').hidden"), "Race your best offered with no best")
    # The level played through on a small page: its frames cost little to draw.
    b.call("Emulation.setDeviceMetricsOverride", width=320, height=180, deviceScaleFactor=1, mobile=False)
    b.evaluate("kwDrive(%s)" % json.dumps(frame_plan(win)), timeout=120)
    b.call("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=1, mobile=False)
    b.wait_for("localStorage.getItem('kwBestRun') !== null", 10)
    best = b.evaluate(BEST)
    data = best["run"]
    recording = zlib.decompress(base64.urlsafe_b64decode(data + "=" * (-len(data) % 4)))
    ghost = os.path.join(WORK, "best.replay")
    with open(ghost, "wb") as f:
        f.write(recording)
    status, final, _ = kwsim(ghost)
    frames = [l.split() for l in recording.decode().splitlines() if l.startswith("frame ")]
    check(status == 0 and '"levelComplete":true' in final and '"alive":true' in final
          and json.loads(final)["frame"] == len(frames), "the best kept is not a run to its completing frame: %s"
          % final[:200])
    check(abs(best["seconds"] - sum(int(f[1]) for f in frames) / 1e9) < 1e-9, "the best's time %r is not its run's"
          % best["seconds"])
    print("a run completed on the page in %.3f s, kept as the best" % best["seconds"])

    # Reloaded, the page offers its best; raced, the ghost runs ahead of the player.
    b.navigate(url + "index.html")
    b.wait_for("typeof Module !== 'undefined' && Module.calledRun === true", 30)
    b.evaluate(DRIVE)
    check(not b.evaluate("document.getElementById('race-best').hidden"), "the reloaded page does not offer its best")
    b.evaluate("document.getElementById('race-best').click(); true")
    b.wait_for("_kwRacing() === 1 && %s === 'game' && %s" % (RUN_KIND, WAITING), 10)
    check("Racing your best run (%.3f s)" % best["seconds"] in b.evaluate("document.getElementById('watch-state')"
                                                                          ".textContent"), "the page does not say it races")
    # The winning keys three frames late (Up held, which only aims): the player passes the
    # first platform at its 73rd frame, 1.85 s behind the ghost.
    hold_when(b, "(line) => line.frame === 80")
    b.call("Emulation.setDeviceMetricsOverride", width=320, height=180, deviceScaleFactor=1, mobile=False)
    b.evaluate("kwDrive(%s); true" % json.dumps([["ArrowUp"]] * 3 + frame_plan(win)[:77]))
    hold_until(b, "the race's 80th frame")
    # Drawn again in the page's full size, the held frame is the race's kept picture.
    b.call("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=1, mobile=False)
    b.wait_for("Module.canvas.width === %d && Module.canvas.height === %d" % (W, H), 10)
    b.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))")
    p.measure()
    shot = p.shot("race")
    script = os.path.join(WORK, "race.replay")
    with open(script, "wb") as f:
        f.write(base64.b64decode(b.evaluate(SHARE_TAKING_BYTES)))
    png = os.path.join(WORK, "race-kwsim.png")
    lines = kwsim_race(ghost, script, png)
    check(raced_lines(b) == lines, "the page's differences are not kwsim's:\n%s\n%s" % (raced_lines(b), lines))
    check(lines.startswith("platform 1 ") and not lines.split("\n")[0].endswith(" -"),
          "the player passed no platform: %s" % lines.split("\n")[0])
    bounds = lambda path, dx=0, dy=0: [int(v) - d for v, d in zip(subprocess.run(
        [PNG_PROBE, path, "bounds"] + [str(c) for c in GHOST], capture_output=True, text=True,
        check=True).stdout.split(), (dx, dy, dx, dy, 0))]
    seen, expected = bounds(shot, p.left, p.top), bounds(png)
    check(expected[4] > 800 and all(abs(a - e) <= 1 for a, e in zip(seen[:4], expected[:4]))
          and abs(seen[4] - expected[4]) < expected[4] / 10,
          "the ghost is at %s on the canvas (box and pixels), at %s in kwsim's picture" % (seen, expected))
    check(p.count(0, 0, W // 3, 66, WHITE, 60) > 100, "no difference in the corner")

    # A race's New game races the same ghost again; Play alone plays without it.
    b.evaluate("kwRelease()")
    b.press("Escape")
    b.wait_for("document.body.classList.contains('ended')", 10)
    b.evaluate("document.querySelector('#ended .new-game').click(); true")
    b.wait_for("%s === 'game' && %s" % (RUN_KIND, WAITING), 10)
    check(b.evaluate("_kwRacing() === 1 && kwRuns.state.racing !== null"), "New game in a race races no ghost")
    check(not b.evaluate("document.getElementById('play-alone').hidden"), "Play alone is not offered in a race")
    b.evaluate("document.getElementById('play-alone').click(); true")
    b.wait_for("_kwRacing() === 0 && kwRuns.state.racing === null && %s === 'game'" % RUN_KIND, 10)

    # A shared link's run, watched, raced from its page.
    open_link(b, packed_link(url, open(win).read()))
    b.wait_for("%s === 'watch' && !document.getElementById('race-run').hidden" % RUN_KIND, 10)
    b.evaluate("document.getElementById('race-run').click(); true")
    b.wait_for("_kwRacing() === 1 && %s === 'game'" % RUN_KIND, 10)
    ghost_times = lambda text: [l.split()[-2] for l in text.splitlines()]
    check(ghost_times(raced_lines(b)) == ghost_times(kwsim_race(win, script)), "the race is not against the link's run")
    check(b.evaluate("location.hash") == "", "the address still plays the link")

    # A best that kwsim rejects: its words, and the game goes on without a race.
    bad = base64.urlsafe_b64encode(zlib.compress(b"frequency 60\nframe 1 jump\n")).decode().rstrip("=")
    b.evaluate("localStorage.setItem('kwBestRun', JSON.stringify({seconds: 1, run: %s})); true" % json.dumps(bad))
    b.evaluate("document.getElementById('race-best').click(); true")
    b.wait_for(RUN_MESSAGE, 10)
    check(b.evaluate(RUN_MESSAGE) == "Cannot race your best run (1.000 s): line 2: unknown key 'jump'",
          "a best kwsim rejects: %r" % b.evaluate(RUN_MESSAGE))
    check(b.evaluate("_kwRacing() === 1 && kwRuns.state.racing.name === 'the run in this link'"),
          "a refused best changed the race")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


# A steady clock for the pages: each animation frame moves performance.now() on by
# exactly 1/60 s (or another rate, CASE_RATES), so that the world steps 1/60 s a frame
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
REAL_CLOCK_CASES = {"wait", "watch"}
# The steady clock's frames a second where a case needs another rate: the race plays the
# level through in a third of the frames at 20 (50 ms a frame, exact in a double).
CASE_RATES = {"race": 20}
# Chromium's own flags for a case: the race's completed game runs uncapped.
CASE_FLAGS = {"race": ["--disable-frame-rate-limit", "--disable-gpu-vsync"]}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        print("usage: test_web.py %s" % "|".join(CASES), file=sys.stderr)
        return 2
    global WORK
    WORK = WORK or tempfile.mkdtemp(prefix="kw-web-")
    os.makedirs(WORK, exist_ok=True)
    server, url = serve()
    browser = Browser(flags=CASE_FLAGS.get(sys.argv[1], ()))
    passed = False
    try:
        if sys.argv[1] not in REAL_CLOCK_CASES:
            browser.call("Page.addScriptToEvaluateOnNewDocument",
                         source=STEADY_CLOCK.replace("FRAMES_A_SECOND", str(CASE_RATES.get(sys.argv[1], 60))))
        CASES[sys.argv[1]](browser, url)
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


if __name__ == "__main__":
    sys.exit(main())
