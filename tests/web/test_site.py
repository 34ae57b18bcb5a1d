#!/usr/bin/env python3
"""The site as published: its files and their hashed names, "Loading", the errors of a page
that cannot start (no WebGL, a missing or broken module, a sandboxed frame, no script), and
replay.html with kwsim's script.
    test_site.py CASE    with WEB_SITE (build-web/site/), KWSIM and PNG_PROBE set
The harness (the server, the browser, the page's helpers) is web_harness.py."""

import hashlib
import json
import os
import re
import subprocess
import sys
import time

# The cases write nothing into the source tree, byte code included.
sys.dont_write_bytecode = True
from web_harness import (  # noqa: E402
    KWSIM, LIVE_BUTTONS, SLOW_GZIP_SITE, SOURCE, WEB, check, main
)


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
              "moderate.html", "moderate.js",  # and its moderator's page
              "archive-page.js", "archive-page.css"}  # what the two pages share


# Notes each text that the page's "Loading" line shows, in window.kwLoading.
LOADING_RECORDER = """window.kwLoading = [];
new MutationObserver(() => {
  const l = document.getElementById('loading');
  // Not the element alone, before the parser has put its text in (a slow host's piece can end between them).
  if (l && l.textContent && kwLoading[kwLoading.length - 1] !== l.textContent) kwLoading.push(l.textContent);
}).observe(document, { subtree: true, childList: true, characterData: true });"""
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


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


if __name__ == "__main__":
    sys.exit(main(CASES))
