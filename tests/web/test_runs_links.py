#!/usr/bin/env python3
"""The page's runs: every game recorded and saved, New game after it, replays watched,
runs shared by link (and damaged links refused), and races against a ghost.
    test_runs_links.py CASE    with WEB_SITE (build-web/site/), KWSIM and PNG_PROBE set
The harness (the server, the browser, the page's helpers) is web_harness.py."""

import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

# The cases write nothing into the source tree, byte code included.
sys.dont_write_bytecode = True
from web_harness import (  # noqa: E402
    ARCHIVE_SITE, FIRST_FRAME, FRAMES_RUN, FULLSCREEN, Failure, GAME_OVER, H, KWSIM, LATEST_LINE, PADS,
    PLAYER, PNG_PROBE, Page, RUN_KIND, SOURCE, W, WAITING, WHITE, WORK, check, desktop, drop_file,
    element_centre, game_followed, hold_until, hold_when, kwsim, packed_link, runs_on, start_game, touch_page,
    touches, main
)


RUN_LINE = "document.getElementById('run-line').textContent"
RUN_ABOUT = "document.getElementById('run-about').textContent"
RUN_MESSAGE = "document.getElementById('run-message').textContent"
RUN_FILE_NAME = re.compile(r"^kwshooter-\d{4}-\d{2}-\d{2}-\d{6}\.replay$")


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


NEW_GAME_OFFERED = ("!document.getElementById('new-game').hidden ||"
                    " getComputedStyle(document.getElementById('again')).display !== 'none'")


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
    """Share by link: this share's answer, not the link of one before still shown (share_afresh)."""
    shared, message, _ = share_afresh(b)
    return shared, message


def open_link(b, link):
    """A link opened in the tab, as a friend opens it (from another page)."""
    b.navigate("about:blank")
    b.navigate(link)
    b.wait_for("typeof Module !== 'undefined' && Module.calledRun === true", 30)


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
# Recordings watched at their pace bring their frames' own times: the real clock
# (web_harness.STEADY_CLOCK) for the watch.
REAL_CLOCK_CASES = {"watch"}
# The steady clock's frames a second where a case needs another rate: the race plays the
# level through in a third of the frames at 20 (50 ms a frame, exact in a double).
CASE_RATES = {"race": 20}
# Chromium's own flags for a case: the race's completed game runs uncapped.
CASE_FLAGS = {"race": ["--disable-frame-rate-limit", "--disable-gpu-vsync"]}


if __name__ == "__main__":
    sys.exit(main(CASES, real_clock=REAL_CLOCK_CASES, rates=CASE_RATES, flags=CASE_FLAGS))
