#!/usr/bin/env python3
"""The browser build's cases as one table, run in each browser engine: Chromium (Blink),
Firefox (Gecko) and WebKitGTK (WebKit, the engine of Safari), through engines.py.
    test_engines.py ENGINE [CASE ...]   with WEB_SITE (build-web/site/), KWSIM and PNG_PROBE
                              set; Firefox and WebKit on the X display of DISPLAY; the
                              cases named (load, share, ...), or all
One browser for the whole table, its cases one after the other, each from the page's
opening. Each prints one row: held, skipped (and why: what the engine cannot do), or
failed (and why). Exit status 0 when none failed. The deeper cases of the page stay in
test_page.py, test_pads_touch.py, test_runs_links.py and test_site.py, in Chromium."""

import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import engines  # noqa: E402

WEB = os.environ["WEB_SITE"]
PNG_PROBE = os.environ["PNG_PROBE"]
KWSIM = os.environ["KWSIM"]
SOURCE = os.path.dirname(os.path.dirname(HERE))
REPLAYS = os.path.join(SOURCE, "tests", "replays")
DESKTOP = (1280, 720)  # the page's size in CSS pixels, unless a case changes it


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# --- the site, served as a host serves it ---

# Before the page's own scripts, in the served index.html: what the page says on its
# console and its uncaught errors, kept in kwConsole (the one record of a console that
# every engine lets a test read); the kind of the last pointer pressed; and a steady
# clock: each animation frame moves performance.now() on by exactly 1/60 s, so that the
# world steps 1/60 s a frame however slowly a loaded machine draws (a long frame changes
# what happens in the world: a player can fall through the floor).
PREAMBLE = """<script>(() => {
  const said = window.kwConsole = [];
  for (const kind of ["error", "warn", "info", "log", "debug"]) {
    const own = console[kind].bind(console);
    console[kind] = (...args) => { said.push(kind + ": " + args.map(String).join(" ")); own(...args); };
  }
  addEventListener("error", (e) => said.push("uncaught: " + e.message));
  addEventListener("unhandledrejection", (e) => said.push("unhandled rejection: " + e.reason));
  addEventListener("pointerdown", (e) => { window.kwLastPointer = e.pointerType; }, true);
  // A call that WebGL refuses (a GL hint it does not have, the line-smoothing one, on a canvas of
  // its own): what the engine's console then says shows that the test reads that console.
  window.kwProbeConsole = () => {
    const gl = document.createElement("canvas").getContext("webgl");
    gl.hint(0x0C52, 0x1102);
    return gl.getError() === gl.INVALID_ENUM;
  };
  // Asked by the fragment #kw-probe: once the game has loaded and drawn, the page makes that
  // call and tells the host (GET kw-loaded), for a browser that no test drives.
  if (location.hash === "#kw-probe") {
    const loaded = () => {
      if (!(window.Module && Module.calledRun)) return requestAnimationFrame(loaded);
      requestAnimationFrame(() => requestAnimationFrame(() => {
        kwProbeConsole();
        fetch("kw-loaded");
      }));
    };
    requestAnimationFrame(loaded);
  }
  let now = performance.now();
  performance.now = () => now;
  const tick = () => { now += 1000 / 60; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
})();</script>
"""
# Cache-Control as the README asks of a host: hashed names are kept, the rest revalidated.
HASHED = re.compile(r"\.[0-9a-f]{8}\.(js|wasm)$")


class Site:
    """The site on a free port of 127.0.0.1; `gets` lists the paths asked for, in order."""

    def __init__(self):
        site = self
        self.gets = []
        with open(os.path.join(WEB, "index.html"), encoding="utf-8") as f:
            page = f.read()
        check(page.count('<meta charset="utf-8">\n') == 1, "index.html has no one place for the tests' script")
        page = page.replace('<meta charset="utf-8">\n', '<meta charset="utf-8">\n' + PREAMBLE).encode()

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def end_headers(self):
                self.send_header("Cache-Control", "public, max-age=31536000, immutable" if HASHED.search(self.path)
                                 else "no-cache")
                super().end_headers()

            def do_GET(self):
                path = self.path.split("?")[0].split("#")[0]
                site.gets.append(path)
                if path != "/index.html":
                    return super().do_GET()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), lambda *a: Handler(*a, directory=WEB))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.module = "/" + re.search(r'id="game-module" (?:href|data-module)="([^"]+)"', page.decode()).group(1)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# --- what the cases look at ---

LINE = "JSON.parse(UTF8ToString(_kwRecordingLine()) || 'null')"
FRAMES = "_kwFramesRun()"
WAITING = "kwPage.state.waiting"
ENDED = "document.body.classList.contains('ended')"
RUN_LINE = "document.getElementById('run-line').textContent"
RUN_ABOUT = "document.getElementById('run-about').textContent"
RUN_KIND = "kwRuns.state.kind"
LINK_NOTE = "document.getElementById('link-note').textContent"
FULLSCREEN = "document.fullscreenElement === document.querySelector('main')"
AFTER_FRAMES = "new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))"
GL_ERRORS = """(() => { const gl = Module.canvas.getContext('webgl'), got = [];
  for (let e = gl.getError(); e !== gl.NO_ERROR && got.length < 8; e = gl.getError()) got.push('0x' + e.toString(16));
  return got; })()"""
BACKDROP, BLACK, TERRAIN = (0, 178, 127), (0, 0, 0), (178, 255, 127)
PLAYER = (127, 255, 255)


def dimmed(colour):
    """A colour under the waiting words' shade (black at 45 %)."""
    return tuple(round(v * 0.55) for v in colour)


def open_page(e, site, page="index.html"):
    e.navigate(site.url + page)
    e.wait_for("typeof Module !== 'undefined' && Module.calledRun === true", 30)


def centre(e, selector):
    return e.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))


def canvas_point(e, fx, fy):
    return e.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                      " return [r.left + %g * r.width, r.top + %g * r.height]; })()" % (fx, fy))


def start_by_key(e):
    e.wait_for(WAITING, 10)
    e.press("Enter")
    e.wait_for("!%s && %s > 0" % (WAITING, FRAMES), 10)


def runs_on(e, what):
    frames = e.evaluate(FRAMES)
    try:
        e.wait_for("%s > %d" % (FRAMES, frames + 5), 10)
    except engines.ERRORS:
        raise Failure(what)


def held_until(e, keys, test, what, timeout=60):
    """Keys held until the world's line passes test (JavaScript, on the line); that line."""
    e.hold(*keys)
    try:
        e.wait_for("(%s)(%s)" % (test, LINE), timeout)
    except engines.ERRORS:
        raise Failure("%s: the world never got there (%s)" % (what, e.evaluate(LINE)))
    finally:
        e.release(*keys)
    return e.evaluate(LINE)


def count(e, path, box, colour, tolerance=3):
    """Pixels of a box of the canvas (parts of its size) within tolerance of colour, on a screenshot."""
    r = e.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(), d = devicePixelRatio;"
                   " return [r.left * d, r.top * d, r.width * d, r.height * d]; })()")
    x0, y0, x1, y1 = (round(r[0] + box[0] * r[2]), round(r[1] + box[1] * r[3]), round(r[0] + box[2] * r[2]),
                      round(r[1] + box[3] * r[3]))
    done = subprocess.run([PNG_PROBE, path, "count"] + [str(v) for v in (x0, y0, x1, y1, *colour, tolerance)],
                          capture_output=True, text=True, check=True)
    return int(done.stdout), (x1 - x0) * (y1 - y0)


def kwsim(path):
    done = subprocess.run([KWSIM, "--final", path], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def quiet(e, mark, what):
    """Nothing on the console (the engine's own, where it can be read, and the page's as
    recorded) and no GL call that WebGL refused since the page opened."""
    said = e.evaluate("kwConsole")
    own = e.console(mark)
    check(not said and not own, "%s: the console says %s" % (what, said + (own or [])))
    errors = e.evaluate(GL_ERRORS)
    check(not errors, "%s: WebGL refused calls (getError: %s)" % (what, errors))
    return own


# --- the cases ---

def case_load(e, site, work):
    """A normal load: the canvas at 80 % of the page, the world's picture at its start dimmed
    under the waiting words; the game's module fetched once (the host's log and the page's
    own list of what it fetched); nothing on the console and no GL call that WebGL refuses."""
    mark = e.mark()
    del site.gets[:]
    open_page(e, site)
    size = e.evaluate("[Module.canvas.width, Module.canvas.height, innerWidth, innerHeight]")
    check(size[:2] == [int(0.8 * size[2]), int(0.8 * size[3])], "the canvas is %s on a page of %s" % (size[:2], size[2:]))
    check(e.evaluate(WAITING) and e.evaluate(FRAMES) == 0, "the game does not wait for its player")
    e.evaluate(AFTER_FRAMES)
    shot = e.screenshot(os.path.join(work, "load.png"))
    for what, colour, share in [("terrain", dimmed(TERRAIN), 1 / 10), ("backdrop", dimmed(BACKDROP), 1 / 20),
                                ("corridor", BLACK, 1 / 5), ("player", dimmed(PLAYER), 1 / 2000)]:
        got, area = count(e, shot, (0, 0, 1, 1), colour)
        check(got > area * share, "the waiting picture has %d pixels of the %s, not the world at its start" % (got, what))
    gets = site.gets.count(site.module)
    entries = e.evaluate("performance.getEntriesByType('resource').filter((r) => r.name.endsWith(%s))"
                         ".map((r) => r.initiatorType)" % json.dumps(site.module))
    check(gets == 1 and len(entries) == 1, "the module was fetched %d times (the page lists %s)" % (gets, entries))
    quiet(e, mark, "a normal load")
    # The engine's own console is read: a call that WebGL refuses shows there (0x0C52).
    if e.console(mark) is None:  # WebKit: in a browser that no test drives
        said = e.plain_console(site.url + "index.html#kw-probe", lambda: "/kw-loaded" in site.gets, PROBED)
        said = [line for line in said if not PROBED.search(line)]
        check(not said, "a normal load out of WebDriver: the console says %s" % said)
        return "module: 1 GET (%s); console of a load out of WebDriver: nothing" % entries[0]
    mark = e.mark()
    check(e.evaluate("kwProbeConsole()"), "WebGL takes the hint that it has not")
    deadline = time.time() + 10
    while not any(PROBED.search(line) for line in e.console(mark)):
        check(time.time() < deadline, "the engine's console cannot be read: it never said %s" % e.console(mark))
        time.sleep(0.05)
    return "module: 1 GET (%s); console: nothing" % entries[0]


# The probe's refusal as each engine says it: Firefox and WebKit name the enum, Chromium only
# the call (the mark before it leaves the page's own calls out).
PROBED = re.compile(r"0x0c52|INVALID_ENUM: hint: invalid target", re.I)


def case_start_by_key(e, site, work):
    """The game waits for its player; a key starts it, and held keys play: Right walks the
    player to the foot of the first step."""
    open_page(e, site)
    start_by_key(e)
    first = e.evaluate(LINE)
    line = held_until(e, ["ArrowRight"], "(s) => s.player.touchRight || !s.player.alive", "Right held")
    check(line["player"]["alive"] and line["player"]["x"] > first["player"]["x"], "Right: %s" % line["player"])


def case_click(e, site, work):
    """A click on the canvas starts the waiting game."""
    open_page(e, site)
    e.wait_for(WAITING, 10)
    e.click(*canvas_point(e, 0.5, 0.1))
    e.wait_for("!%s && %s > 0" % (WAITING, FRAMES), 10)
    check(e.evaluate("kwLastPointer") == "mouse", "the click came as %s" % e.evaluate("kwLastPointer"))
    runs_on(e, "the game does not run after the click")


def case_touch(e, site, work):
    """A tap starts the game and shows the touch controls; a finger held on the pad's right
    walks the player to the first step."""
    open_page(e, site)
    e.touch(("down", canvas_point(e, 0.5, 0.1)))
    e.touch("up")
    pointer = e.evaluate("window.kwLastPointer")
    if e.name == "webkit" and pointer == "mouse":
        raise Skip("WebKitGTK's WebDriver has no touch input: a touch action reaches the page as a mouse")
    check(pointer == "touch", "the tap came as %s" % pointer)
    e.wait_for("!%s && %s > 0" % (WAITING, FRAMES), 10)
    check(e.evaluate("document.body.classList.contains('touch')"), "no touch controls after the tap")
    x, y, radius = e.evaluate("(() => { const r = document.getElementById('pad').getBoundingClientRect();"
                              " return [r.left + r.width / 2, r.top + r.height / 2, r.width / 2]; })()")
    e.touch(("down", (x + 0.8 * radius, y)))
    try:
        e.wait_for("(%s)(%s)" % ("(s) => s.player.touchRight || !s.player.alive", LINE), 60)
    finally:
        e.touch("up")
    line = e.evaluate(LINE)
    check(line["player"]["alive"] and line["player"]["touchRight"], "the pad's right: %s" % line["player"])


GAME_OVER = "(%s || {}).gameOver" % LINE
NEW_GAME_OFFERED = "!document.getElementById('new-game').hidden"


def case_game_over(e, site, work):
    """The player, jumping on the spot, is killed by the critters: "Game Over" drawn in black
    strokes, the world running on under it, New game offered at once; clicked, a new game waits
    for its player. Nothing on the console meanwhile, no GL call refused (the texts drawn)."""
    mark = e.mark()
    open_page(e, site)
    start_by_key(e)
    held_until(e, ["Space"], "(s) => s.gameOver", "Space held", 120)
    e.wait_for(NEW_GAME_OFFERED, 10)
    runs_on(e, "the world stopped at Game Over")
    e.evaluate(AFTER_FRAMES)
    strokes, _ = count(e, e.screenshot(os.path.join(work, "game-over.png")), (0.33, 0.35, 0.72, 0.52), BLACK)
    check(strokes > 300, "no \"Game Over\" strokes (%d black pixels)" % strokes)
    quiet(e, mark, "up to Game Over")
    e.click(*centre(e, "#new-game"))
    e.wait_for("%s === 'game' && %s && %s === 0" % (RUN_KIND, WAITING, FRAMES), 10)


def case_new_game(e, site, work):
    """Escape ends the game, and the page says so; New game plays again, waiting for its player."""
    open_page(e, site)
    start_by_key(e)
    e.press("Escape")
    e.wait_for(ENDED, 10)
    check(e.evaluate("kwPage.state.ended") == 0, "Escape ended the game with status %s" % e.evaluate("kwPage.state.ended"))
    e.click(*centre(e, "#ended .new-game"))
    e.wait_for("%s === 'game' && %s" % (RUN_KIND, WAITING), 10)
    check(e.evaluate(FRAMES) == 0, "the new game does not start afresh")
    start_by_key(e)


RUN_FILE = re.compile(r"^kwshooter-\d{4}-\d{2}-\d{2}-\d{6}\.replay$")


def play_some(e):
    """Right and Ctrl held until the world has seen them for 20 frames."""
    since = e.evaluate(FRAMES)
    held_until(e, ["ArrowRight", "ControlLeft"], "(s) => s.frame > %d + 20 || !s.player.alive" % since, "playing")


def case_save(e, site, work):
    """Save this run downloads the recording under its date and time; kwsim --final on the
    file prints the line the page shows for it."""
    open_page(e, site)
    start_by_key(e)
    play_some(e)
    for name in os.listdir(e.downloads):
        os.remove(os.path.join(e.downloads, name))
    e.click(*centre(e, "#runs .save-run"))
    deadline = time.time() + 20
    while True:
        saved = [n for n in os.listdir(e.downloads) if n.endswith(".replay")]
        if saved and os.path.getsize(os.path.join(e.downloads, saved[0])) > 0:
            break
        check(time.time() < deadline, "no download in 20 s (the folder holds %s)" % os.listdir(e.downloads))
        e.evaluate(AFTER_FRAMES)
    check(RUN_FILE.match(saved[0]), "the file is named %s" % saved[0])
    status, out, err = kwsim(os.path.join(e.downloads, saved[0]))
    line = e.evaluate(RUN_LINE)
    check(status == 0 and out == line + "\n", "kwsim --final gives %r (%r), the page shows %r" % (out, err, line))


# The link made slowly (its packed bytes come 1.5 s late): the copy must not depend on the
# click's activation lasting until the link is ready (WebKit's lasts about a second).
SLOW_LINK = """(() => {
  const Packing = CompressionStream;
  window.CompressionStream = function (format) {
    const packing = new Packing(format);
    const late = new TransformStream({ flush: () => new Promise((r) => setTimeout(r, 1500)) });
    packing.readable.pipeTo(late.writable);
    return { writable: packing.writable, readable: late.readable };
  };
  return true; })()"""
REFUSE_COPY = """(() => {
  const refuse = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
  navigator.clipboard.write = refuse;
  navigator.clipboard.writeText = refuse;
  return true; })()"""
LINK_SETTLED = "/^(Copied|Not copied)/.test(%s)" % LINK_NOTE


def share(e):
    """Share by link, clicked: the link and what the page says of it once the copy has settled."""
    e.evaluate("document.getElementById('run-link').hidden = true")
    e.click(*centre(e, "#share-run"))
    e.wait_for("!document.getElementById('run-link').hidden", 20)
    try:
        e.wait_for(LINK_SETTLED, 10)
    except engines.ERRORS:
        raise Failure("the page never says whether it copied the link: %r" % e.evaluate(LINK_NOTE))
    return e.evaluate("document.getElementById('link-text').value"), e.evaluate(LINK_NOTE)


def case_share(e, site, work):
    """Share by link, clicked, makes the run's link and copies it to the clipboard within the
    click's activation, however long the link takes, and says "Copied" only when the
    clipboard holds it; where the copy is refused, the link's box is selected for Ctrl+C or a
    long press, and the page says so. The link, opened, plays the run to its line."""
    open_page(e, site)
    start_by_key(e)
    play_some(e)
    e.evaluate(SLOW_LINK)
    link, note = share(e)
    shared_line = e.evaluate(RUN_LINE)
    check(link.startswith(site.url + "index.html#run="), "the link is %r" % link[:80])
    held = e.clipboard()
    check(held == link, "the clipboard holds %r, not the link (the page says %r)" % ((held or "")[:80], note))
    check(note.startswith("Copied"), "the clipboard holds the link, but the page says %r" % note)
    e.evaluate(REFUSE_COPY)
    _, note = share(e)
    selected = e.evaluate("(() => { const t = document.getElementById('link-text');"
                          " return document.activeElement === t && t.selectionStart === 0 &&"
                          " t.selectionEnd === t.value.length; })()")
    check(selected and "selected" in note and "Ctrl+C" in note, "a refused copy: %r (selected: %s)" % (note, selected))
    e.navigate("about:blank")
    e.navigate(link)
    e.wait_for("typeof kwRuns !== 'undefined' && %s === 'watch'" % RUN_KIND, 30)
    e.wait_for("%s.includes('link')" % RUN_ABOUT, 30)
    check(e.evaluate(RUN_LINE) == shared_line, "the link's run ends in %r, not %r" % (e.evaluate(RUN_LINE), shared_line))
    return "copied within the click (a link 1.5 s late)"


def case_watch(e, site, work):
    """A replay chosen with Watch a run plays at its recorded pace, to kwsim's final line."""
    open_page(e, site)
    path = os.path.join(work, "walk.replay")  # half a second of walking right
    with open(path, "w") as f:
        f.write("frequency 60\nrepeat 30 1 right\n")
    e.choose_file("#watch-file", path)
    e.wait_for("%s === 'watch'" % RUN_KIND, 10)
    e.wait_for("%s.includes('walk.replay')" % RUN_ABOUT, 30)
    status, out, _ = kwsim(path)
    check(e.evaluate(RUN_LINE) + "\n" == out, "the page's last line is not kwsim's")


def case_resize(e, site, work):
    """The canvas follows the page: 80 % of it, drawn whole with the projection of its new shape."""
    open_page(e, site)
    start_by_key(e)
    for width, height in [(1000, 700), DESKTOP]:
        e.window_size(width, height)
        e.wait_for("Module.canvas.width === %d && Module.canvas.height === %d"
                   % (int(0.8 * width), int(0.8 * height)), 10)
        runs_on(e, "%dx%d: the game stopped" % (width, height))
        shot = e.screenshot(os.path.join(work, "resize-%d.png" % width))
        got, area = count(e, shot, (0, 0.01, 1, 0.02), BACKDROP)
        check(got > 0.95 * area, "%dx%d: the backdrop does not span the canvas's top (%d of %d)"
              % (width, height, got, area))


def case_compact(e, site, work):
    """On a screen too short for the picture and the text (a phone sideways, 844x390) the canvas
    takes the screen's height and the text goes into the panel that Menu opens; the game stands
    still while it is open."""
    open_page(e, site)
    start_by_key(e)
    try:
        e.window_size(844, 390)
        e.wait_for("document.body.classList.contains('compact') && Module.canvas.height === innerHeight", 10)
        e.click(*centre(e, "#panel-open"))
        e.wait_for("document.body.classList.contains('panel')", 10)
        frames = e.evaluate(FRAMES)
        for _ in range(5):
            e.evaluate(AFTER_FRAMES)
        check(e.evaluate(FRAMES) == frames, "the game ran on under the panel")
        e.click(*centre(e, "#panel-close"))
        e.wait_for("!document.body.classList.contains('panel')", 10)
        runs_on(e, "the game stopped after the panel")
    finally:
        e.window_size(*DESKTOP)


def case_fullscreen(e, site, work):
    """F1 asks the browser for fullscreen at once, and the game follows into it; F1 again
    leaves it, and the canvas is 80 % of the page again."""
    open_page(e, site)
    start_by_key(e)
    e.press("F1")
    e.wait_for("%s && Module.canvas.style.cursor === 'none'" % FULLSCREEN, 10)
    runs_on(e, "the game stopped in fullscreen")
    e.press("F1")
    e.wait_for("document.fullscreenElement === null && Module.canvas.style.cursor !== 'none'", 10)
    e.wait_for("Module.canvas.width === %d" % int(0.8 * DESKTOP[0]), 10)
    check(not e.evaluate(ENDED), "the game ended")


REFUSE_FULLSCREEN = "(Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('refused')), true)"
QUESTION = "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?"
ASKING = "!document.getElementById('question').hidden"


def case_question(e, site, work):
    """Fullscreen refused: F1 asks the page's own question, the game waiting for the answer;
    Yes plays on in the page, No shows "Program Will Now Close." and ends the game (status 1)."""
    open_page(e, site)
    e.evaluate(REFUSE_FULLSCREEN)
    start_by_key(e)
    e.press("F1")
    e.wait_for(ASKING, 10)
    asked = e.evaluate("[document.getElementById('question-caption').textContent,"
                       " document.getElementById('question-text').textContent]")
    check(asked == ["Tavi GL", QUESTION], "the question says %r" % asked)
    frames = e.evaluate(FRAMES)
    for _ in range(5):
        e.evaluate(AFTER_FRAMES)
    check(e.evaluate(FRAMES) == frames, "the game ran on under the question")
    e.click(*centre(e, "#question-yes"))
    e.wait_for("!(%s)" % ASKING, 10)
    runs_on(e, "the game stopped after Yes")
    check(e.evaluate("document.fullscreenElement") is None and not e.evaluate(ENDED), "Yes did not play on")
    e.press("F1")
    e.wait_for(ASKING, 10)
    e.press("Escape")
    e.wait_for(ENDED, 10)
    check(e.evaluate("kwPage.state.ended") == 1 and "Program Will Now Close." in e.evaluate(
          "document.getElementById('messages').textContent"), "No did not close the program")


# The table's rows: (the case, what it is called in the table).
CASES = [
    (case_load, "a normal load: picture, one module download, a quiet console"),
    (case_start_by_key, "start by key, keys play"),
    (case_click, "start by click"),
    (case_touch, "start by touch, the touch pad plays"),
    (case_game_over, "Game Over, New game over the canvas"),
    (case_new_game, "Escape, New game"),
    (case_save, "Save"),
    (case_share, "Share by link: the copy, the link played"),
    (case_watch, "Watch a run"),
    (case_resize, "resize"),
    (case_compact, "the compact layout and its panel"),
    (case_fullscreen, "F1: fullscreen and back"),
    (case_question, "F1 refused: the question, Yes and No"),
]


def main():
    names = [case.__name__[5:] for case, _ in CASES]
    if len(sys.argv) < 2 or sys.argv[1] not in engines.ENGINES or not set(sys.argv[2:]) <= set(names):
        print("usage: test_engines.py %s [%s ...]" % ("|".join(engines.ENGINES), "|".join(names)), file=sys.stderr)
        return 2
    name = sys.argv[1]
    chosen = [(case, what) for case, what in CASES if not sys.argv[2:] or case.__name__[5:] in sys.argv[2:]]
    work = tempfile.mkdtemp(prefix="kw-engines-")
    site = Site()
    results = []
    started = time.time()
    try:
        e = engines.start(name)
    except engines.ERRORS as error:
        print("FAIL: %s cannot start: %s" % (name, error), file=sys.stderr)
        site.close()
        return 1
    print("%s %s" % (name, e.version()))
    try:
        for case, what in chosen:
            begun = time.time()
            try:
                # Each case at the desktop's size: WebKit's MiniBrowser opens a bar over its
                # page for each download, which makes the page shorter.
                e.window_size(*DESKTOP)
                said = case(e, site, work)
                result = "held" + (" (%s)" % said if said else "")
            except Skip as why:
                result = "skipped: %s" % why
            except (Failure, *engines.ERRORS) as why:
                result = "FAILED: %s" % why
            except Exception:
                result = "FAILED: %s" % traceback.format_exc(limit=3)
            results.append(result)
            print("| %s | %s | %s | %.1f s |" % (what, name, result, time.time() - begun), flush=True)
    finally:
        e.close()
        site.close()
        shutil.rmtree(work, ignore_errors=True)
    failed = sum(r.startswith("FAILED") for r in results)
    print("%s: %d held, %d skipped, %d failed in %.1f s" % (
        name, sum(r.startswith("held") for r in results), sum(r.startswith("skipped") for r in results), failed,
        time.time() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
