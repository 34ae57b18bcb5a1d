"""W3C WebDriver, with the standard library only: what the tests ask of a browser in its
commands (the same for Firefox's Marionette, marionette.py, and for WebKitWebDriver, here),
and WebKitGTK's MiniBrowser driven through WebKitWebDriver over HTTP on the tests' X display."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

from cdp import wait_until


class WebDriverError(Exception):
    pass


# The keys the tests press, by their place (event.code), as WebDriver names them: a character,
# or a code point of the specification's table of keys.
KEYS = {
    "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
    "KeyW": "w", "KeyA": "a", "KeyS": "s", "KeyD": "d", "KeyC": "c", "Space": " ",
    "ControlLeft": "\ue009", "ControlRight": "\ue051", "Escape": "\ue00c", "F1": "\ue031", "Enter": "\ue007",
}

# A page's script, run as the body of an asynchronous WebDriver script: the value of an
# expression (a promise's, once settled), or its error as text.
EVALUATE = """const done = arguments[arguments.length - 1];
Promise.resolve().then(() => (0, eval)(arguments[0])).then(
  (value) => done({ value: value === undefined ? null : value }),
  (error) => done({ error: String(error && error.stack || error) }));"""


class W3CBrowser:
    """What the tests do in a page, in WebDriver's commands; `command(name, **params)` is the
    transport's (commands are named as Marionette names them)."""

    def navigate(self, url):
        self.command("WebDriver:Navigate", url=url)

    def evaluate(self, expression, timeout=60):
        self.command("WebDriver:SetTimeouts", script=int(timeout * 1000))
        got = self.command("WebDriver:ExecuteAsyncScript", script=EVALUATE, args=[expression], timeout=timeout + 30)
        if "error" in got:
            raise WebDriverError("%s: %s" % (expression[:60], got["error"]))
        return got["value"]

    def wait_for(self, expression, timeout=30):
        return wait_until(self.evaluate, expression, timeout, lambda: time.sleep(0.05), WebDriverError)

    def keys(self, *steps):
        """Key actions: ("keyDown" or "keyUp", code) each."""
        self.command("WebDriver:PerformActions", actions=[{"type": "key", "id": "keyboard", "actions": [
            {"type": kind, "value": KEYS[code]} for kind, code in steps]}])

    def hold(self, *codes):
        self.keys(*[("keyDown", code) for code in codes])

    def release(self, *codes):
        self.keys(*[("keyUp", code) for code in codes])

    def press(self, code):
        self.keys(("keyDown", code), ("keyUp", code))

    def pointer(self, kind, steps):
        """Pointer actions of one pointer ("mouse" or "touch"): ("down" or "up"), or (x, y) to move to."""
        actions = []
        for step in steps:
            if step in ("down", "up"):
                actions.append({"type": "pointer" + step.capitalize(), "button": 0})
            else:
                actions.append({"type": "pointerMove", "x": int(round(step[0])), "y": int(round(step[1])),
                                "origin": "viewport", "duration": 0})
        self.command("WebDriver:PerformActions", actions=[{"type": "pointer", "id": kind,
                                                           "parameters": {"pointerType": kind},
                                                           "actions": actions}])

    def click(self, x, y):
        self.pointer("mouse", [(x, y), "down", "up"])

    def tap(self, x, y):
        self.pointer("touch", [(x, y), "down", "up"])

    def window_size(self, width, height):
        """The page (the viewport) made width x height CSS pixels: the window is made that much
        larger than its page is now smaller."""
        for _ in range(3):
            inner = self.evaluate("[innerWidth, innerHeight]")
            if inner == [width, height]:
                return
            rect = self.command("WebDriver:GetWindowRect")
            self.command("WebDriver:SetWindowRect", width=rect["width"] + width - inner[0],
                         height=rect["height"] + height - inner[1])
            try:
                self.wait_for("innerWidth === %d && innerHeight === %d" % (width, height), 5)
                return
            except WebDriverError:
                pass
        raise WebDriverError("the page is %s, not %dx%d" % (self.evaluate("[innerWidth, innerHeight]"), width, height))

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.command("WebDriver:TakeScreenshot")))
        return path

    def choose_file(self, selector, path):
        """A file chosen in a file input, as the player chooses one."""
        element = self.command("WebDriver:FindElement", using="css selector", value=selector)
        self.command("WebDriver:ElementSendKeys", id=list(element.values())[0], text=path)


# Marionette's names of the commands, and where WebDriver over HTTP has them (the session's path).
ROUTES = {
    "WebDriver:Navigate": ("POST", "url"),
    "WebDriver:ExecuteAsyncScript": ("POST", "execute/async"),
    "WebDriver:SetTimeouts": ("POST", "timeouts"),
    "WebDriver:PerformActions": ("POST", "actions"),
    "WebDriver:ReleaseActions": ("DELETE", "actions"),
    "WebDriver:GetWindowRect": ("GET", "window/rect"),
    "WebDriver:SetWindowRect": ("POST", "window/rect"),
    "WebDriver:TakeScreenshot": ("GET", "screenshot"),
    "WebDriver:FindElement": ("POST", "element"),
    "WebDriver:ElementSendKeys": ("POST", "element/{id}/value"),
}

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKit(W3CBrowser):
    """WebKitGTK's MiniBrowser on the display of DISPLAY, through WebKitWebDriver."""

    def __init__(self, driver=None, browser=None, timeout=60):
        self.driver = driver or os.environ.get("WEBKIT_WEBDRIVER") or shutil.which("WebKitWebDriver")
        self.browser = browser or os.environ.get("WEBKIT_BROWSER") or MINIBROWSER
        if not self.driver or not os.path.exists(self.browser):
            raise WebDriverError("no WebKitWebDriver (webkit2gtk-driver) or MiniBrowser (%s)" % self.browser)
        self.home = tempfile.mkdtemp(prefix="kw-webkit-")
        # Downloads go to the folder that the user's folders name for them (GLib reads it).
        self.downloads = os.path.join(self.home, "downloads")
        os.makedirs(self.downloads)
        with open(os.path.join(self.home, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="%s"\n' % self.downloads)
        self.output_path = os.path.join(self.home, "output.txt")
        self._output = open(self.output_path, "wb")
        port = free_port()
        self.address = "http://127.0.0.1:%d" % port
        # Requests to another host go to a closed port of the loopback. No shader cache: the
        # browser's GPU process, ending after the driver, would write it into a removed home.
        env = dict(os.environ, HOME=self.home, XDG_CACHE_HOME=self.home, XDG_CONFIG_HOME=self.home,
                   XDG_DATA_HOME=self.home, MESA_SHADER_CACHE_DISABLE="true", http_proxy="http://127.0.0.1:9",
                   https_proxy="http://127.0.0.1:9", no_proxy="127.0.0.1,localhost")
        self.process = subprocess.Popen([self.driver, "--port=%d" % port, "--host=127.0.0.1"], stdout=self._output,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env)
        self.session = None
        try:
            deadline = time.time() + timeout
            while True:
                try:
                    self._request("GET", "/status", timeout=2)
                    break
                except (OSError, WebDriverError):
                    if self.process.poll() is not None or time.time() > deadline:
                        raise WebDriverError("WebKitWebDriver did not start")
                    time.sleep(0.05)
            created = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
                "unhandledPromptBehavior": "accept",
                "webkitgtk:browserOptions": {"binary": self.browser, "args": ["--automation"]}}}}, timeout=timeout)
            self.session, self.capabilities = created["sessionId"], created["capabilities"]
        except Exception:
            self.close()
            raise

    def _request(self, method, path, body=None, timeout=90):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.address + path, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                got = json.loads(answer.read())
        except urllib.error.HTTPError as e:
            got = json.loads(e.read() or b"{}")
            value = got.get("value", {})
            raise WebDriverError("%s %s: %s: %s" % (method, path, value.get("error"), value.get("message")))
        return got.get("value")

    def command(self, name, timeout=None, **params):
        method, path = ROUTES[name]
        if "{id}" in path:
            path = path.format(id=params.pop("id"))
        return self._request(method, "/session/%s/%s" % (self.session, path), params if method == "POST" else None,
                             timeout=timeout or 90)

    def output(self):
        self._output.flush()
        with open(self.output_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        if self.session:
            try:
                self._request("DELETE", "/session/%s" % self.session, timeout=20)
            except Exception:
                pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._output.close()
        shutil.rmtree(self.home, ignore_errors=True)
