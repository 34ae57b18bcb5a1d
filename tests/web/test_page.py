#!/usr/bin/env python3
"""The game's page: its picture, keys, scrolling, Game Over, the wait for a player, resizing
and pixel ratios, Escape, the close guard, fullscreen and its question, and the screens
(phones, a frame, laptops) with the notes the runs bring.
    test_page.py CASE    with WEB_SITE (build-web/site/), KWSIM and PNG_PROBE set
The harness (the server, the browser, the page's helpers) is web_harness.py."""

import json
import math
import os
import subprocess
import sys

# The cases write nothing into the source tree, byte code included.
sys.dont_write_bytecode = True
from web_harness import (  # noqa: E402
    BACKDROP, BLACK, CRITTER, FIRST_FRAME, FRAMES_RUN, FULLSCREEN, GAME_OVER, H, LATEST_LINE, LIVE_BUTTONS,
    PLAYER, PNG_PROBE, Page, RUN_KIND, SOURCE, TERRAIN, W, WAITING, WAITING_SHOWN, WORK, check, desktop,
    drop_file, game_followed, hold_until, hold_when, inside, run_until, runs_on, start_game, main
)


# Notes each navigator.keyboard.lock call's codes in window.kwLocked, and lets it through.
LOCK_RECORDER = """window.kwLocked = [];
const lock = navigator.keyboard.lock.bind(navigator.keyboard);
navigator.keyboard.lock = (codes) => { kwLocked.push(codes); return lock(codes); }; true"""
QUESTION = "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?"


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


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
# The wait for a player is timed in real seconds: the real clock (web_harness.STEADY_CLOCK).
REAL_CLOCK_CASES = {"wait"}


if __name__ == "__main__":
    sys.exit(main(CASES, real_clock=REAL_CLOCK_CASES))
