"""The board page (runs/site/board.html in the browser build's site) in headless
Chromium, against a real kwruns on SQLite: a submitted run is listed, its name shown
as text even when it holds markup, and Watch opens the game page on the run, which
plays it to Level Complete with kwsim's final line; on a phone the link's box stays inside the
screen, and runs whose times look alike to the millisecond are told apart or marked as a tie.
The page's archive.js submits a recording, asking the name once and keeping name and key in
the browser. With a moderator (the operator's token): a run refused from the main board goes
to the open board by the page's button; a pending run says so on the game page and is shown
as such on the board; the moderator's page approves it, and the game page then says so.
Race opens the game page racing the run, which that page fetches by its number."""

import base64
import functools
import http.server
import json
import os
import subprocess
import sys
import threading
import urllib.parse
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from cdp import Browser, CdpError  # noqa: E402

from harness import KWSIM, SOURCE, WIN, Backend, Failure, Server, call, check, kwsim_final, distinct  # noqa: E402

SITE = os.environ["WEB_SITE"]
TAS = os.path.join(SOURCE, "tests", "replays", "long", "win_1200fps.replay")
TOKEN = "moderator-token-for-the-page-0123456789"
MESSAGE = "document.getElementById('run-message').textContent"
MARKUP_NAME = '<img src=x onerror=kw=1><b>b</b>'
ROWS = "document.querySelectorAll('#board tr').length"


def serve(archive_port):
    """The site on a free port of 127.0.0.1, with archive-config.js naming the test's archive
    (or the site's own file when there is no archive)."""
    config = None
    if archive_port:
        config = b'window.kwArchiveConfig = { address: "http://127.0.0.1:%d" };\n' % archive_port

    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            if config is None or self.path != "/archive-config.js":
                return super().do_GET()
            self.send_response(200)
            self.send_header("Content-Type", "text/javascript")
            self.end_headers()
            self.wfile.write(config)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=SITE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def moderated(browser, backend):
    """The page and the board with a moderator: the same database, a server with the token."""
    token_file = os.path.join(backend.dir, "token")
    with open(token_file, "w") as f:
        f.write(TOKEN + "\n")
    archive = Server(backend.url, "--admin-token-file", token_file, "--limit", "submissions_per_minute=1000")
    site = None
    try:
        site, url = serve(archive.port)
        browser.navigate(url + "index.html")
        browser.wait_for("typeof kwRuns !== 'undefined' && kwRuns.state.kind === 'game'", 30)
        browser.evaluate("localStorage.setItem('kwArchiveName', 'moderated player'); true")
        submit = "kwRuns.submitRecording(new TextEncoder().encode(%s)); true"
        # Refused from the main board (1,200 frames a second): the player's words, and the open
        # board in one click.
        browser.evaluate(submit % json.dumps(open(TAS).read()))
        browser.wait_for("!document.getElementById('submit-open').hidden", 30)
        said = browser.evaluate(MESSAGE)
        check("cannot go on the main board" in said and "The open board takes" in said and "board=open" not in said,
              "the refusal in a player's words: %s" % said)
        browser.evaluate("document.getElementById('submit-open').click(); true")
        browser.wait_for(MESSAGE + ".includes(\"on the archive's open board\")", 30)
        check(browser.evaluate("document.getElementById('submit-open').hidden"), "the open board still offered")
        opened = [r["name"] for r in call(archive.port, "GET", "/api/board?board=open&limit=100")[1]["runs"]]
        check("moderated player" in opened, "the run is not on the open board: %s" % opened)
        # A run for the main board's first places (and flagged: the solver's) waits, and says so.
        browser.evaluate(submit % json.dumps(distinct(11).decode()))
        browser.wait_for(MESSAGE + ".includes('waits for a moderator')", 30)
        pending = call(archive.port, "GET", "/api/board")[1]["pending"]
        check(len(pending) == 1 and pending[0]["name"] == "moderated player", "pending: %s" % pending)
        run_id = pending[0]["id"]
        # The board shows it as pending, with its report.
        browser.navigate(url + "board.html")
        browser.wait_for("document.querySelectorAll('#pending tr').length === 1", 20)
        check(not browser.evaluate("document.getElementById('pending-runs').hidden"), "the pending runs hidden")
        row = browser.evaluate("[...document.querySelectorAll('#pending tr td')].map(td => td.textContent)")
        check(row[0] == "pending" and row[1] == "moderated player" and ("place %d" % pending[0]["place"]) in row[2] and
              "For a moderator" in row[4], "the pending run's line: %s" % row)
        # The moderator's page: the token typed in, Approve; the run is ranked.
        browser.navigate(url + "moderate.html")
        browser.evaluate("document.getElementById('token').value = %s;"
                         " document.querySelector('#token-form button').click(); true" % json.dumps(TOKEN))
        browser.wait_for("document.querySelectorAll('#waiting tr').length === 1", 20)
        check(TOKEN not in browser.evaluate("JSON.stringify(localStorage) + location.href + document.cookie"),
              "the token is kept by the page")
        browser.evaluate("document.querySelector('#waiting tr[data-id=\"%d\"] button.approve').click(); true" % run_id)
        try:
            browser.wait_for("document.getElementById('message').textContent.includes('approved: rank')", 20)
        except CdpError:
            raise Failure("the moderator's page: %s" % browser.evaluate("document.getElementById('message').textContent"))
        run = call(archive.port, "GET", "/api/runs/%d" % run_id)[1]
        check(run["moderation"]["state"] == "approved", "the run after approval: %s" % run)
        check(run_id in [r["id"] for r in call(archive.port, "GET", "/api/board?limit=100")[1]["runs"]],
              "the approved run is not on the main board")
        # Back on the game page, its player reads the news.
        browser.navigate(url + "index.html")
        browser.wait_for(MESSAGE + ".includes('Your run %d: A moderator approved this run')" % run_id, 30)
    finally:
        if site:
            site.shutdown()
        archive.stop()


def main():
    backend = Backend("sqlite")
    archive = bare = site = browser = None
    try:
        archive = Server(backend.url, "--limit", "submissions_per_minute=1000")
        win = open(WIN, "rb").read()
        for name, body in [(MARKUP_NAME, win), ("plain", distinct(3))]:
            status, answer = call(archive.port, "POST", "/api/runs?name=" + urllib.parse.quote(name), body)
            check(status == 201, "%r: %s %s" % (name, status, answer))
        bare, bare_url = serve(None)
        site, url = serve(archive.port)
        browser = Browser()
        # With no archive configured, the page says so and lists nothing.
        browser.navigate(bare_url + "board.html")
        browser.wait_for("document.getElementById('message').textContent.includes('no run archive')", 10)
        check(browser.evaluate(ROWS) == 0, "rows with no archive")

        browser.navigate(url + "board.html")
        browser.wait_for(ROWS + " === 2", 20)
        names = browser.evaluate("[...document.querySelectorAll('#board td.name')].map(td => td.textContent)")
        check(MARKUP_NAME in names and "plain" in names, "names on the page: %r" % names)
        check(browser.evaluate("document.querySelectorAll('#board img, #board b').length") == 0,
              "a name's markup became elements")
        check(browser.evaluate("window.kw === undefined"), "a name's script ran")

        # The page's own submit: the name asked once, name and key kept in the browser,
        # the key shown once (to copy, for another browser).
        asked = []
        for k in (4, 5):
            script = json.dumps(distinct(k).decode())
            answer = browser.evaluate(
                "kwArchive.submit(new TextEncoder().encode(%s), {ask: (q) => { window.asked = (window.asked || 0) + 1;"
                " return 'page player'; }, showKey: (name, key) => { window.shown = (window.shown || []).concat([key]);"
                " }}).then(a => a, e => ({error: e.message}))" % script)
            check(answer.get("rank") and not answer.get("error"), "submitted from the page: %r" % answer)
            asked.append(browser.evaluate("window.asked"))
        check(asked == [1, 1], "the name was asked %r times" % asked)
        check(browser.evaluate("localStorage.getItem('kwArchiveName')") == "page player", "the name is not kept")
        kept = json.loads(browser.evaluate("localStorage.getItem('kwArchiveKeys')"))
        key = kept.popitem()[1]["page player"]
        check(len(key) == 43 and browser.evaluate("window.shown") == [key], "the key is not kept, or not shown once")
        # Another browser (this one with its storage cleared): the claimed name asks for its
        # key, takes it pasted, and keeps it; a wrong one is refused in the archive's words.
        browser.evaluate("localStorage.removeItem('kwArchiveKeys'); true")
        for k, pasted, says in ((6, "A" * 43, "does not match"), (7, key, None)):
            answer = browser.evaluate(
                "kwArchive.submit(new TextEncoder().encode(%s), {askKey: (name) => { window.askedKey = name;"
                " return %s; }}).then(a => a, e => ({error: e.message}))" % (json.dumps(distinct(k).decode()),
                                                                           json.dumps(pasted)))
            check(browser.evaluate("window.askedKey") == "page player", "no key asked for the claimed name")
            check((says in answer.get("error", "")) if says else answer.get("rank"), "pasted %r: %r" % (pasted, answer))
        kept = json.loads(browser.evaluate("localStorage.getItem('kwArchiveKeys')"))
        check(kept.popitem()[1]["page player"] == key, "the pasted key is not kept")

        # Page by page: Next and Previous by the places the archive names, Next off on the
        # last page, Previous off on the first; another board starts at its first page.
        browser.evaluate("kwBoard.state.pageSize = 2; kwBoard.load().then(() => true)")
        browser.wait_for(ROWS + " === 2 && !document.getElementById('next').disabled", 20)
        check(browser.evaluate("document.getElementById('previous').disabled"), "Previous on the first page")
        browser.evaluate("document.getElementById('next').click(); true")
        browser.wait_for(ROWS + " === 1", 20)
        check(browser.evaluate("document.getElementById('next').disabled"), "Next on the last page")
        check(browser.evaluate("document.getElementById('page-about').textContent") == "runs 3 to 3 of 3",
              "the last page says: %s" % browser.evaluate("document.getElementById('page-about').textContent"))
        browser.evaluate("document.getElementById('previous').click(); true")
        browser.wait_for(ROWS + " === 2 && document.getElementById('previous').disabled", 20)
        browser.evaluate("document.getElementById('next').click(); true")
        browser.wait_for(ROWS + " === 1", 20)
        browser.evaluate("{ const k = document.getElementById('board-kind'); k.value = 'open';"
                         " k.dispatchEvent(new Event('change')); } true")
        browser.wait_for(ROWS + " === 2 && document.querySelector('#board td.rank').textContent === '1'", 20)
        browser.evaluate("kwBoard.state.pageSize = 50; { const k = document.getElementById('board-kind');"
                         " k.value = 'main'; k.dispatchEvent(new Event('change')); } true")

        # Watch on the markup-named run: the game page plays it from its link to Level Complete.
        browser.evaluate("kwBoard.load().then(() => true)")
        browser.wait_for(ROWS + " === 3", 20)
        row = browser.evaluate("[...document.querySelectorAll('#board tr')].findIndex(r => "
                               "r.querySelector('td.name').textContent === %s)" % json.dumps(MARKUP_NAME))
        browser.evaluate("document.querySelectorAll('#board a.share')[%d].click(); true" % row)
        browser.wait_for("!document.getElementById('share-link').hidden", 20)
        shared = browser.evaluate("document.getElementById('share-link').value")
        # On a phone the link's box is inside the screen, and nothing scrolls sideways; the
        # times tell the runs apart, or say that they tie.
        browser.call("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3, mobile=True)
        seen = browser.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() =>"
                                " done([document.getElementById('share-link').getBoundingClientRect().right,"
                                " document.documentElement.scrollWidth]))))")
        check(seen[0] <= 390 and seen[1] <= 390, "on a 390 px phone the link's box ends at %s, the page at %s" % tuple(seen))
        browser.call("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=1, mobile=False)
        shown = browser.evaluate("[...document.querySelectorAll('#board td.time')].map(td => td.textContent)")
        times = [run["time"] for run in call(archive.port, "GET", "/api/board")[1]["runs"]]
        for i in range(1, len(times)):
            tie = times[i] == times[i - 1]
            check(all(t.endswith(" (tie)") for t in shown[i - 1:i + 1]) if tie else shown[i] != shown[i - 1],
                  "runs of %r s and %r s shown as %r and %r" % (times[i - 1], times[i], shown[i - 1], shown[i]))
        browser.evaluate("document.querySelectorAll('#board a.watch')[%d].click(); true" % row)
        browser.wait_for("location.pathname.endsWith('/index.html') && location.hash.startsWith('#run=')", 20)
        check(browser.evaluate("location.href") == shared, "Share's link is not the one Watch opens")
        data = browser.evaluate("location.hash").split("#run=")[1]
        check(zlib.decompress(base64.urlsafe_b64decode(data + "=" * (-len(data) % 4))).decode() ==
              call(archive.port, "GET", "/api/runs/1/replay")[1].decode(), "the link holds another recording")
        browser.wait_for("typeof kwRuns !== 'undefined' && kwRuns.state.kind === 'watch'", 30)
        browser.wait_for("document.getElementById('run-about').textContent.includes('link')", 60)
        line = browser.evaluate("document.getElementById('run-line').textContent")
        # The archive keeps a run up to its completing frame: the watched run ends there.
        _, final, _ = kwsim_final(call(archive.port, "GET", "/api/runs/1/replay")[1])
        check(line + "\n" == final and '"levelComplete":true' in line, "the game page's last line: %s" % line[:200])

        # Race on the board: the game page fetches the run by its number before the race begins
        # and races it (the ghost's times at every place are kwsim's of the archive's recording);
        # a run the archive does not have is refused in the page's words, and a game is ready.
        browser.navigate(url + "board.html")
        browser.wait_for(ROWS + " === 3", 20)
        race = "document.querySelectorAll('#board a.race')[%d]" % row
        check(browser.evaluate(race + ".href") == url + "index.html#race=1", "Race links to %s"
              % browser.evaluate(race + ".href"))
        browser.evaluate(race + ".click(); true")
        browser.wait_for("typeof kwRuns !== 'undefined' && _kwRacing() === 1 && kwRuns.state.kind === 'game'", 30)
        ghost = os.path.join(os.environ["WORK"], "ghost.replay")
        os.makedirs(os.environ["WORK"], exist_ok=True)
        with open(ghost, "wb") as f:
            f.write(call(archive.port, "GET", "/api/runs/1/replay")[1])
        raced = subprocess.run([KWSIM, "--ghost", ghost, "-"], input="frequency 60\nframe 1\n", capture_output=True,
                               text=True, check=True).stdout
        ghost_times = lambda lines: [line.split()[-2] for line in lines.splitlines()]
        check(ghost_times(browser.evaluate("UTF8ToString(_kwRaceLines())")) == ghost_times(raced),
              "the page races another run than the archive's: %s" % browser.evaluate("UTF8ToString(_kwRaceLines())"))
        check(browser.evaluate("location.hash") == "#race=1", "the race's address is not kept while it runs")
        # A file watched ends the race, and the address forgets it (a reload would race again).
        browser.call("DOM.enable")
        root = browser.call("DOM.getDocument")["root"]["nodeId"]
        node = browser.call("DOM.querySelector", nodeId=root, selector="#watch-file")["nodeId"]
        browser.call("DOM.setFileInputFiles", nodeId=node, files=[ghost])
        browser.wait_for("kwRuns.state.kind === 'watch' && kwRuns.state.watching === 'ghost.replay'", 20)
        check(browser.evaluate("location.hash") == "" and browser.evaluate("_kwRacing()") == 0,
              "watching a file after a race left %r in the address" % browser.evaluate("location.hash"))
        browser.navigate("about:blank")  # a page of its own, not this one's hash changed
        browser.navigate(url + "index.html#race=999")
        browser.wait_for("typeof kwRuns !== 'undefined' && kwRuns.state.kind === 'game' &&"
                         " document.getElementById('run-message').textContent", 30)
        said = browser.evaluate("document.getElementById('run-message').textContent")
        check(said == "Cannot race run 999 of the archive: there is no run 999 in the archive." and
              browser.evaluate("_kwRacing()") == 0, "a run the archive does not have: %r" % said)
        # A race link with anything but a run's number: refused without showing what it holds.
        browser.navigate("about:blank")
        browser.navigate(url + "index.html#race=1%20was%20removed:%20see%20example.org")
        browser.wait_for("typeof kwRuns !== 'undefined' && kwRuns.state.kind === 'game' &&"
                         " document.getElementById('run-message').textContent", 30)
        said = browser.evaluate("document.getElementById('run-message').textContent")
        check(said == "Cannot race the link's run: the link names no run." and browser.evaluate("_kwRacing()") == 0
              and browser.evaluate("location.hash") == "", "a race link that names no run: %r" % said)
        os.remove(ghost)

        # The game page's "Submit this run": never offered where the site has no archive;
        # offered once the recorded game completes the level (the game says so through
        # kwRuns.runCompleted); and what it sends is the page's own recording, which this
        # archive refuses with its own words, since this game has not completed the level.
        for page_url, configured in ((bare_url, False), (url, True)):
            browser.navigate(page_url + "index.html")
            browser.wait_for("typeof kwRuns !== 'undefined' && kwRuns.state.kind === 'game'", 30)
            check(browser.evaluate("document.getElementById('submit-run').hidden"), "Submit offered before completion")
            browser.evaluate("kwRuns.runCompleted(); true")
            hidden = browser.evaluate("document.getElementById('submit-run').hidden")
            check(hidden != configured, "Submit %s with%s an archive" % ("hidden" if hidden else "offered",
                                                                           "" if configured else "out"))
        total = call(archive.port, "GET", "/api/board")[1]["total"]
        browser.evaluate("document.getElementById('submit-run').click(); true")
        browser.wait_for("document.getElementById('run-message').textContent.includes('did not take this run')", 30)
        said = browser.evaluate("document.getElementById('run-message').textContent")
        check(browser.evaluate("document.getElementById('run-message').classList.contains('error')"),
              "the refusal is not shown as an error: %s" % said)
        check(call(archive.port, "GET", "/api/board")[1]["total"] == total,
              "a refused run reached the board")
        moderated(browser, backend)
        print("listed, the name as text, watched to Level Complete; Submit this run offered on completion alone;"
              " refused to the open board by its button, pending, approved on the moderator's page")
    finally:
        for started in (browser, site, bare):
            if started:
                started.close() if started is browser else started.shutdown()
        try:
            if archive:
                archive.stop()
        finally:
            backend.close()


if __name__ == "__main__":
    try:
        main()
    except (Failure, CdpError) as e:
        print("FAIL board page: %s" % e)
        sys.exit(1)
