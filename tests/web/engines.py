"""The three browser engines behind one set of calls, for the table of cases that runs in each
(test_engines.py): Chromium (Blink) headless through the DevTools protocol (cdp.py), Firefox
(Gecko) through Marionette (marionette.py) and WebKitGTK's MiniBrowser through WebKitWebDriver
(webdriver.py), both on the X display of DISPLAY (the tests' own Xvfb).

Each engine has: navigate, evaluate (an expression's value, a promise's once settled),
wait_for, press / hold / release (keys by their place, event.code), click, touch (one finger
down, moved or lifted), window_size (the page's size in CSS pixels), screenshot, choose_file,
downloads (the folder its downloads go to), clipboard (the text the clipboard holds) and
console (what the engine itself reports on its console since `mark`, where it lets a test read
that: None where it does not)."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from cdp import Browser, CdpError
from marionette import Firefox
from webdriver import WebDriverError, WebKit

ERRORS = (CdpError, WebDriverError)


class Chromium:
    """Headless Chromium, as the other browser cases drive it."""

    name = "chromium"

    def __init__(self):
        self.b = Browser()
        self.b.call("Log.enable")
        self.downloads = tempfile.mkdtemp(prefix="kw-chromium-downloads-")
        self.b.call("Browser.setDownloadBehavior", session=False, behavior="allow", downloadPath=self.downloads)
        self.size = (1280, 720)
        self.touching = False

    def version(self):
        return self.b.call("Browser.getVersion", session=False)["product"]

    def navigate(self, url):
        self.b.navigate(url)

    def evaluate(self, expression, timeout=60):
        return self.b.evaluate(expression, timeout)

    def wait_for(self, expression, timeout=30):
        return self.b.wait_for(expression, timeout)

    def press(self, code):
        self.b.press(code)

    def hold(self, *codes):
        self.b.hold(*codes)

    def release(self, *codes):
        self.b.release(*codes)

    def click(self, x, y):
        self.touch_emulation(False)
        self.b.click(x, y)

    def touch_emulation(self, on):
        if on != self.touching:
            self.b.call("Emulation.setTouchEmulationEnabled", enabled=on, maxTouchPoints=5)
            self.touching = on

    def touch(self, step):
        """"down" at (x, y), (x, y) moved to, or "up"."""
        self.touch_emulation(True)
        if step == "up":
            self.b.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            return
        kind, (x, y) = ("touchStart", step[1]) if step[0] == "down" else ("touchMove", step)
        self.b.call("Input.dispatchTouchEvent", type=kind, touchPoints=[{"x": x, "y": y, "id": 1}])

    def window_size(self, width, height):
        self.b.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                    mobile=False)
        self.b.wait_for("innerWidth === %d && innerHeight === %d" % (width, height), 10)

    def screenshot(self, path):
        return self.b.screenshot(path)

    def choose_file(self, selector, path):
        self.b.call("DOM.enable")
        root = self.b.call("DOM.getDocument")["root"]["nodeId"]
        node = self.b.call("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        self.b.call("DOM.setFileInputFiles", nodeId=node, files=[path])

    def clipboard(self):
        # Allowed to read only now: a write allowed by the permission would not show whether
        # the page wrote within its click.
        self.b.call("Browser.grantPermissions", session=False, permissions=["clipboardReadWrite"])
        return self.b.evaluate("navigator.clipboard.readText()")

    def mark(self):
        return len(self.b.events)

    def console(self, mark):
        said = []
        for e in self.b.events[mark:]:
            if e["method"] == "Runtime.consoleAPICalled":
                said.append("console.%s: %s" % (e["params"]["type"], " ".join(
                    str(a.get("value", a.get("description"))) for a in e["params"]["args"])))
            elif e["method"] == "Runtime.exceptionThrown":
                said.append("exception: %s" % e["params"]["exceptionDetails"].get("text"))
            elif e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] in ("error", "warning"):
                said.append("%s: %s" % (e["params"]["entry"]["level"], e["params"]["entry"]["text"]))
        return said

    def close(self):
        self.b.close()
        shutil.rmtree(self.downloads, ignore_errors=True)


def x_clipboard():
    """The text of the X display's clipboard (CLIPBOARD), None when nothing holds it."""
    try:
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=10)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else None


# Firefox's console as its browser console has it: the engine's errors and warnings about the
# page (script errors, "WebGL warning: ...") come to the parent process as nsIScriptError, from
# the page's content process; not Firefox's own (from chrome code). The page's console.* calls
# stay in the content process: kwConsole has them (test_engines.py).
FIREFOX_CONSOLE = """return Services.console.getMessageArray()
  .filter((m) => m instanceof Ci.nsIScriptError && m.timeStamp >= arguments[0] && !m.isFromChromeContext)
  .map((m) => (m.flags & Ci.nsIScriptError.warningFlag ? "warning: " : "error: ") + m.errorMessage +
              (m.sourceName ? " (" + m.sourceName + ":" + m.lineNumber + ")" : ""));"""


class FirefoxEngine(Firefox):
    name = "firefox"

    def version(self):
        return "Firefox %s" % self.capabilities["browserVersion"]

    def touch(self, step):
        if step == "up":
            self.pointer("touch", ["up"])
        elif step[0] == "down":
            self.pointer("touch", [step[1], "down"])
        else:
            self.pointer("touch", [step])

    def clipboard(self):
        return x_clipboard()

    def mark(self):
        return self.chrome("return Date.now();")

    def console(self, mark):
        return self.chrome(FIREFOX_CONSOLE, mark)


class WebKitEngine(WebKit):
    name = "webkit"

    def version(self):
        return "WebKitGTK %s" % self.capabilities["browserVersion"]

    touch = FirefoxEngine.touch

    def clipboard(self):
        return x_clipboard()

    def mark(self):
        return 0

    def console(self, mark):
        # MiniBrowser runs a WebDriver session in an ephemeral session, and WebKit writes no
        # console message of such a session anywhere (enable-write-console-messages-to-stdout
        # is ignored there); WebKitWebDriver has no log of its own. See plain_console.
        return None

    def plain_console(self, url, loaded, last, timeout=30):
        """The console of one load of url in a MiniBrowser of its own, out of WebDriver (its
        console on its standard output), once loaded() is true: its lines up to the one that
        `last` (a pattern) finds, which the page writes last."""
        home = tempfile.mkdtemp(prefix="kw-webkit-plain-")
        output = os.path.join(home, "output.txt")
        env = dict(os.environ, HOME=home, XDG_CACHE_HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home,
                   MESA_SHADER_CACHE_DISABLE="true", http_proxy="http://127.0.0.1:9", https_proxy="http://127.0.0.1:9",
                   no_proxy="127.0.0.1,localhost")
        try:
            with open(output, "wb") as out:
                browser = subprocess.Popen([self.browser, "--enable-write-console-messages-to-stdout=true", url],
                                           stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env)
                try:
                    deadline = time.time() + timeout
                    while not loaded():
                        if browser.poll() is not None or time.time() > deadline:
                            raise WebDriverError("MiniBrowser did not load %s" % url)
                        time.sleep(0.05)
                finally:
                    # Its web process writes out what it holds of its console as it ends, with it.
                    browser.terminate()
                    try:
                        browser.wait(timeout=20)
                    except subprocess.TimeoutExpired:  # ended here, not left behind
                        browser.kill()
                        browser.wait()
                        raise
            deadline = time.time() + 10
            while True:
                with open(output, encoding="utf-8", errors="replace") as f:
                    lines = [line for line in f.read().splitlines() if "CONSOLE" in line]
                if any(last.search(line) for line in lines):
                    return lines
                if time.time() > deadline:
                    raise WebDriverError("MiniBrowser's console never had its last line: %s" % lines)
                time.sleep(0.05)
        finally:
            shutil.rmtree(home, ignore_errors=True)


ENGINES = {"chromium": Chromium, "firefox": FirefoxEngine, "webkit": WebKitEngine}


def start(name):
    return ENGINES[name]()
