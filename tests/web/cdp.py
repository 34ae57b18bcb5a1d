"""A small client of the Chrome DevTools Protocol over Chromium's debugging pipe
(file descriptors 3 and 4, messages as JSON ended by a zero byte), with the
standard library only. It drives headless Chromium for the browser tests."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time



def wait_until(evaluate, expression, timeout, pause, error):
    """The value of expression in the page once it is true, evaluated again after each pause();
    error (the transport's exception) once timeout seconds have passed without."""
    deadline = time.time() + timeout
    while True:
        value = evaluate(expression)
        if value:
            return value
        if time.time() > deadline:
            raise error("timed out waiting for %s" % expression)
        pause()

class CdpError(Exception):
    pass


class Browser:
    """Headless Chromium with one page, attached in flat mode."""

    def __init__(self, chromium=None, width=1920, height=1080, flags=()):
        """flags: Chromium's own, added to the ones every case uses (the benchmark's: no frame cap)."""
        self.chromium = chromium or os.environ.get("CHROMIUM") or shutil.which("chromium") or "chromium"
        self.profile = tempfile.mkdtemp(prefix="kw-chromium-")
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()
        # Out of the way of 3 and 4, where the child wants them.
        import fcntl
        child_r = fcntl.fcntl(to_child_r, fcntl.F_DUPFD, 100)
        child_w = fcntl.fcntl(from_child_w, fcntl.F_DUPFD, 100)
        os.close(to_child_r)
        os.close(from_child_w)
        args = [
            # SwiftShader's WebGL, asked for (the machines have no GPU): Chromium then does not warn
            # of falling back to it on every page.
            self.chromium, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--remote-debugging-pipe",
            "--user-data-dir=" + self.profile, "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic", "--disable-extensions",
            "--disable-default-apps", "--mute-audio", "--window-size=%d,%d" % (width, height),
        ] + list(flags) + ["about:blank"]
        # Chromium will not start as root with its sandbox on; users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def pipes():
            os.dup2(child_r, 3)
            os.dup2(child_w, 4)

        # pass_fds keeps 3 and 4 open: the other descriptors close after pipes() ran.
        # Its crash handler keeps its files in the configuration folder, not in
        # the profile: that is the profile too, so nothing lands in the home folder.
        env = dict(os.environ, XDG_CONFIG_HOME=self.profile, XDG_CACHE_HOME=self.profile)
        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=pipes, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(child_r)
        os.close(child_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True,
                                 session=False)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        os.close(self._to_child)
        os.close(self._from_child)
        shutil.rmtree(self.profile, ignore_errors=True)

    # --- the protocol ---

    def _send(self, message):
        os.write(self._to_child, json.dumps(message).encode() + b"\0")

    def _receive(self, timeout):
        deadline = time.time() + timeout
        while b"\0" not in self._buffer:
            if time.time() > deadline:
                raise CdpError("no answer from Chromium in %.0f s" % timeout)
            import select
            ready, _, _ = select.select([self._from_child], [], [], 0.2)
            if ready:
                chunk = os.read(self._from_child, 1 << 20)
                if not chunk:
                    raise CdpError("Chromium closed its debugging pipe")
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=True, timeout=30, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if isinstance(session, str):  # another target's session (a frame of its own process)
            message["sessionId"] = session
        elif session and self.session:
            message["sessionId"] = self.session
        self._send(message)
        while True:
            answer = self._receive(timeout)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise CdpError("%s: %s" % (method, answer["error"].get("message")))
                return answer.get("result", {})
            if "method" in answer:
                self._event(answer)

    def _event(self, event):
        if "method" not in event:  # the answer to a call made from here, as below
            return
        self.events.append(event)
        # The page's own modal boxes answer themselves: OK / Yes, unless a test
        # has asked for another answer.
        if event["method"] == "Page.javascriptDialogOpening":
            accept = getattr(self, "dialog_answer", True)
            self._next_id += 1
            self._send({"id": self._next_id, "method": "Page.handleJavaScriptDialog",
                        "params": {"accept": accept}, "sessionId": self.session})

    def pump(self, seconds):
        """Lets the page run for a while, taking in its events."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                self._event(self._receive(max(0.01, deadline - time.time())))
            except CdpError as e:
                if "no answer" not in str(e):
                    raise

    # --- what the tests use ---

    def navigate(self, url, timeout=30):
        self.events = [e for e in self.events if e["method"] != "Page.loadEventFired"]
        self.call("Page.navigate", url=url)
        deadline = time.time() + timeout
        while not any(e["method"] == "Page.loadEventFired" for e in self.events):
            if time.time() > deadline:
                raise CdpError("%s did not load" % url)
            self.pump(0.1)

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True,
                           userGesture=False, timeout=timeout * 1000, **{})
        if "exceptionDetails" in result:
            raise CdpError("%s: %s" % (expression[:60], result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30):
        return wait_until(self.evaluate, expression, timeout, lambda: self.pump(0.1), CdpError)

    KEYS = {
        # code: (key, Windows virtual-key code)
        "ArrowLeft": ("ArrowLeft", 37), "ArrowUp": ("ArrowUp", 38), "ArrowRight": ("ArrowRight", 39),
        "ArrowDown": ("ArrowDown", 40), "KeyW": ("w", 87), "KeyA": ("a", 65), "KeyS": ("s", 83),
        "KeyD": ("d", 68), "Space": (" ", 32), "ControlLeft": ("Control", 17),
        "ControlRight": ("Control", 17), "Escape": ("Escape", 27), "F1": ("F1", 112), "Enter": ("Enter", 13),
    }

    def key(self, kind, code, repeat=False):
        """A key event; repeat=True is a key-down of a key held down (event.repeat)."""
        key, vk = self.KEYS[code]
        params = {"type": kind, "code": code, "key": key, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
                  "autoRepeat": repeat}
        if kind == "keyDown" and len(key) == 1:
            params["text"] = key
        self.call("Input.dispatchKeyEvent", **params)

    def hold(self, *codes):
        for code in codes:
            self.key("keyDown", code)

    def release(self, *codes):
        for code in codes:
            self.key("keyUp", code)

    def press(self, code):
        self.key("keyDown", code)
        self.key("keyUp", code)

    def click(self, x, y):
        """A left mouse click at (x, y) in CSS pixels of the page."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path
