"""A small client of Firefox's Marionette protocol, with the standard library only: Firefox
started with a profile of its own on the tests' X display, and driven by the WebDriver
commands that Marionette speaks (Debian has no geckodriver; Marionette is built into
Firefox). A message is its length in decimal, a colon and JSON: [0, id, name, params] asks,
[1, id, error, result] answers."""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

from webdriver import W3CBrowser, WebDriverError

# The profile's preferences: nothing fetched from outside (no updates, telemetry, studies,
# remote settings, safe browsing, captive portal checks), any request to another host sent
# to a closed port of the loopback, downloads into the profile's folder without a question,
# and fullscreen without its animation and its notice.
PREFERENCES = {
    "app.normandy.enabled": False,
    "app.normandy.api_url": "",
    "app.update.disabledForTesting": True,
    "browser.aboutwelcome.enabled": False,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.download.folderList": 2,
    "browser.download.panel.shown": True,
    "browser.download.start_downloads_in_tmp_dir": False,
    "browser.download.useDownloadDir": True,
    "browser.newtabpage.enabled": False,
    "browser.ping-centre.telemetry": False,
    "browser.region.network.url": "",
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.tabs.warnOnClose": False,
    "browser.topsites.contile.enabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.update.enabled": False,
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
    "full-screen-api.warning.timeout": 0,
    "media.gmp-manager.updateEnabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9,
    "network.proxy.no_proxies_on": "127.0.0.1",
    "network.trr.mode": 5,
    "services.settings.server": "data:,#remote-settings-dummy/v1",
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": "",
    "marionette.port": 0,  # a free port, which Firefox writes into the profile
}


class Firefox(W3CBrowser):
    """Firefox on the display of DISPLAY, one window, driven over Marionette."""

    def __init__(self, firefox=None, timeout=60):
        self.firefox = firefox or os.environ.get("FIREFOX") or shutil.which("firefox-esr") or shutil.which("firefox")
        if not self.firefox:
            raise WebDriverError("no Firefox (firefox-esr) on PATH, and FIREFOX is not set")
        self.profile = tempfile.mkdtemp(prefix="kw-firefox-")
        self.downloads = os.path.join(self.profile, "downloads")
        os.makedirs(self.downloads)
        preferences = dict(PREFERENCES, **{"browser.download.dir": self.downloads})
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in preferences.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.output_path = os.path.join(self.profile, "output.txt")
        self._output = open(self.output_path, "wb")
        env = dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1", MESA_SHADER_CACHE_DISABLE="true", XDG_CACHE_HOME=self.profile,
                   XDG_CONFIG_HOME=self.profile)
        # System access: the tests read the browser's console in its own (chrome) context.
        self.process = subprocess.Popen([self.firefox, "--marionette", "-remote-allow-system-access", "--no-remote",
                                         "--profile", self.profile, "about:blank"], stdout=self._output, stderr=subprocess.STDOUT, env=env,
                                        stdin=subprocess.DEVNULL)
        self._socket = None
        self._buffer = b""
        self._next_id = 0
        try:
            self._connect(timeout)
            self.capabilities = self.command("WebDriver:NewSession", capabilities={
                "alwaysMatch": {"unhandledPromptBehavior": "accept"}})["capabilities"]
        except Exception:
            self.close()
            raise

    def _connect(self, timeout):
        port_file = os.path.join(self.profile, "MarionetteActivePort")
        deadline = time.time() + timeout
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            if self.process.poll() is not None:
                raise WebDriverError("Firefox ended at its start (status %d)" % self.process.returncode)
            if time.time() > deadline:
                raise WebDriverError("Firefox did not open Marionette in %.0f s" % timeout)
            time.sleep(0.05)
        self._socket = socket.create_connection(("127.0.0.1", int(open(port_file).read())), timeout=timeout)
        hello = self._receive()
        if hello.get("marionetteProtocol") != 3:
            raise WebDriverError("Marionette speaks protocol %s, not 3" % hello.get("marionetteProtocol"))

    def _receive(self):
        while b":" not in self._buffer:
            self._read()
        length, rest = self._buffer.split(b":", 1)
        while len(rest) < int(length):
            self._buffer = length + b":" + rest
            self._read()
            length, rest = self._buffer.split(b":", 1)
        self._buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def _read(self):
        chunk = self._socket.recv(1 << 20)
        if not chunk:
            raise WebDriverError("Firefox closed its Marionette connection")
        self._buffer += chunk

    def command(self, name, timeout=None, **params):
        """One command, by its Marionette name (WebDriver:Navigate, ...): its result's value."""
        self._next_id += 1
        data = json.dumps([0, self._next_id, name, params]).encode()
        self._socket.settimeout(timeout or 90)
        self._socket.sendall(str(len(data)).encode() + b":" + data)
        while True:
            kind, ident, error, result = self._receive()
            if kind == 1 and ident == self._next_id:
                break
        if error:
            raise WebDriverError("%s: %s: %s" % (name, error.get("error"), error.get("message")))
        return result.get("value", result) if isinstance(result, dict) else result

    def chrome(self, script, *args):
        """A script run in the browser's own context (Services, Ci): its value."""
        self.command("Marionette:SetContext", value="chrome")
        try:
            return self.command("WebDriver:ExecuteScript", script=script, args=list(args))
        finally:
            self.command("Marionette:SetContext", value="content")

    def output(self):
        """What Firefox has written on its standard output and error so far (the console among it)."""
        self._output.flush()
        with open(self.output_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        try:
            if self._socket:
                self.command("Marionette:Quit", timeout=20)
        except Exception:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self._socket:
            self._socket.close()
        self._output.close()
        shutil.rmtree(self.profile, ignore_errors=True)
