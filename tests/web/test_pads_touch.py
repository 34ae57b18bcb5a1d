#!/usr/bin/env python3
"""Touch controls and gamepads: the touch pad's keys, the controls' place on touch screens
(upright, fullscreen, the panel), and gamepads through the Gamepad API (and the question they answer).
    test_pads_touch.py CASE    with WEB_SITE (build-web/site/), KWSIM and PNG_PROBE set
The harness (the server, the browser, the page's helpers) is web_harness.py."""

import functools
import json
import os
import subprocess
import sys
import time

# The cases write nothing into the source tree, byte code included.
sys.dont_write_bytecode = True
from web_harness import (  # noqa: E402
    CdpError, FIRST_FRAME, FRAMES_RUN, FULLSCREEN, Failure, HELD, HELD_AFTER_FRAMES, KWSIM, LATEST_LINE, PADS,
    PHONE, PNG_PROBE, Page, SOURCE, WAITING, WORK, check, element_centre, hold_when, inside, kwsim,
    packed_link, runs_on, touch_page, touches, main
)


# (what, the fingers, what the player does: the fingers are held until the world shows it)
TOUCH_ROWS = [
    ("the pad's right side", ["pad-right"], {"walks"}),
    ("fire", ["fire"], {"fires"}),
    ("pad, jump and fire together", ["pad-right", "jump", "fire"], {"walks", "jumps", "fires"}),
]
FINGER_KEYS = {"pad-right": "right", "jump": "space", "fire": "ctrl"}
STEP_FACE = -3.0  # the first step's left face, in the world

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
        check(b.evaluate("kwInput.state.fingers.size") == 0, "%s: keys still held after the fingers lifted" % what)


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


@functools.lru_cache(maxsize=None)
def world_start():
    """The player at a game's start, as kwsim has it after one frame with no key."""
    done = subprocess.run([KWSIM, "--final", "-"], input="frequency 60\nframe 1\n", capture_output=True, text=True,
                          check=True)
    return json.loads(done.stdout)["player"]


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


if __name__ == "__main__":
    sys.exit(main(CASES))
