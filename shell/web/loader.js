// The game page's loader, inlined into the page by the build (shell/web/page.cmake): it
// runs before anything of the game has come.

// The game's window in each dimension: the page's size in device pixels times the share that
// the C++ gives it (shell/window_share.h: the build writes its number here, and in the page's
// style), in floats, cut to whole pixels. The canvas's size here, and the page's (page.js)
// once the game runs.
function kwWindowSpan(page) { return Math.trunc(Math.fround(Math.fround(page) * Math.fround("@KW_WINDOW_SHARE@"))); }

// Making the WebGL context, its drawing buffer above all, is most of the wait for the first
// frame: made here, at the size the game gives the canvas (its share of the page in device
// pixels), it is made while the script and the module are still on their way, and the game's
// own call (web_window_system.cpp, the same attributes) gets this one.
(function () {
  var canvas = document.getElementById("canvas"), ratio = window.devicePixelRatio || 1;
  canvas.width = kwWindowSpan(Math.max(1, Math.round(window.innerWidth * ratio)));
  canvas.height = kwWindowSpan(Math.max(1, Math.round(window.innerHeight * ratio)));
  canvas.getContext("webgl", { alpha: false, depth: true, stencil: false, antialias: false });
})();

// The loader: the page itself fetches the game's module and script (so that
// it sees why one cannot be had, and shows how far the download is), and
// says in the player's words what went wrong. Errors raised inside the
// script are hidden from the page when it comes from another origin (a
// sandboxed frame): it never meets the fetch's failure, the loader does.
var loadFailed = false;
function showStartError(what) {
  if (loadFailed) return;
  loadFailed = true;
  var item = document.createElement("div");
  item.className = "message";
  item.textContent = "The game could not start: " + what;
  document.getElementById("messages").append(item);
  document.body.classList.add("broken");
  var loading = document.getElementById("loading");
  if (loading) loading.remove();
  console.error(item.textContent);
}
var gameScript = document.getElementById("game-script").content.querySelector("script").getAttribute("src");
var gameModule = document.getElementById("game-module").dataset.module;

// What has come of each part, against its size as built: a server that
// compresses sends fewer bytes than it says in Content-Length, the page
// counts them as they are unpacked. Never past 100 %; once all is in, the
// rest (compiling, starting) is "Starting".
var loading = document.getElementById("loading");
var parts = [{ got: 0, size: Number(loading.dataset.moduleBytes) }, { got: 0, size: Number(loading.dataset.scriptBytes) }];
function showProgress() {
  if (!loading.isConnected) return;
  var got = 0, size = 0, kb = function (n) { return Math.round(n / 1024) + " KB"; };
  parts.forEach(function (part) { got += Math.min(part.got, part.size); size += part.size; });
  if (!(size > 0)) {  // a site whose page does not say its parts' sizes
    parts.forEach(function (part) { got += part.got; });
    loading.textContent = "Loading\u2026 " + kb(got);
  } else if (got < size) {
    loading.textContent = "Loading\u2026 " + Math.floor(100 * got / size) + " % (" + kb(got) + " of " + kb(size) + ")";
  } else {
    loading.textContent = "Starting\u2026";
  }
}

// Why a fetch failed, as far as the page can tell.
function fetchFailure(what, error) {
  if (self.origin === "null")
    return "this page is in a frame sandboxed without allow-same-origin, and the server does not let such a frame " +
           "fetch the game's " + what + " (it sends no Access-Control-Allow-Origin header). The site's owner can " +
           "allow it on the server, or the frame can allow-same-origin.";
  return "the game's " + what + " could not be fetched (" + error.message + "): check the connection, and reload.";
}

// A part fetched (the module: its request made at the page's top): its body, counted as it
// comes; rejects with the player's words.
function fetchPart(what, part, request) {
  return (request || fetch(what)).catch(function (error) { throw new Error(fetchFailure(what, error)); })
    .then(function (response) {
      if (response.status === 404)
        throw new Error("the server has no " + what + " for this page (HTTP 404): the site was published without it.");
      if (!response.ok) throw new Error("the server answered HTTP " + response.status + " for " + what + ".");
      return response.body.pipeThrough(new TransformStream({
        transform: function (chunk, out) { part.got += chunk.length; showProgress(); out.enqueue(chunk); },
      }));
    });
}

// The module, compiled as it arrives.
var compiled = fetchPart(gameModule, parts[0], gameModuleResponse).then(function (body) {
  return WebAssembly.compileStreaming(new Response(body, { headers: { "Content-Type": "application/wasm" } }))
    .catch(function (error) {
      throw new Error(gameModule + " is damaged: it is no WebAssembly module that this browser can run (" +
                      error.message + "). Publishing the site again may mend it.");
    });
});
compiled.catch(function (error) { showStartError(error.message); });

// The GL emulation's notes to its own developers on every start ("WARNING: using emscripten GL
// emulation ..."): nothing a player or a host watching for errors should see. (Its "TODO: gl..."
// of a call it does not have is left to say so: the game makes none.)
var emulationNotes = /^WARNING: using emscripten GL (emulation|immediate mode emulation)/;
var Module = {
  canvas: document.getElementById("canvas"),
  print: function (text) { console.log(text); },
  printErr: function (text) { if (!emulationNotes.test(text)) console.error(text); },
  onRuntimeInitialized: function () { loading.remove(); },
  onAbort: function (what) {
    var item = document.createElement("div");
    item.className = "message";
    item.textContent = "The game stopped: " + what;
    document.getElementById("messages").append(item);
  },
  instantiateWasm: function (imports, done) {
    compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) { done(instance, module); }, function (error) {
        showStartError(gameModule + " does not belong with " + gameScript + " (an old copy, from a cache or left on " +
                       "the server?): " + error.message + ". Reload the page.");
      });
    }, function () {});
    return {};
  },
};
window.addEventListener("error", function (event) { if (!loadFailed) showStartError(event.message); });
window.addEventListener("unhandledrejection", function (event) { showStartError(String(event.reason)); });
// The script, run once all of it is in and the page's scripts after this one have run (the
// parser is through: archive.js, which makes and reads the run links that the game's page
// script uses, is there). If both parts fail, after the module's failure: that is the one to tell.
var parsed = new Promise(function (done) { addEventListener("DOMContentLoaded", done); });
fetchPart(gameScript, parts[1]).then(function (body) { return new Response(body).text(); })
  .then(function (text) {
    parsed.then(function () {
      var script = document.createElement("script");
      script.textContent = text;
      document.body.append(script);
    });
  }, function (error) { compiled.finally(function () { showStartError(error.message); }); });
