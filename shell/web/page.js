// The page around the game (shell.html). What the browser layer asks of it
// (web_page.cpp calls these), and what the page does on its own for the
// player. It runs at the top of index.js (--pre-js), before the game starts;
// the touch controls and the pads are page_input.js's, the runs (saved,
// shared, watched) runs.js's, after it.
//
// All of the page's state is in kwPage.state, which only this file writes (the
// other scripts call its functions); each thing the page does is a small
// function below, and install() connects them to the page's events.

var kwPage = (function () {
  "use strict";

  const state = {
    fullscreenToggle: false,  // F1 has been answered by the browser: the game's next poll takes it
    ownFullscreenChange: false,  // the page itself asked to enter or leave fullscreen
    gameKeyCodes: [],  // the places of the keys the game reads, to lock in fullscreen (web_keyboard.cpp's)
    lockedKeys: null,  // the codes handed to navigator.keyboard.lock in fullscreen
    pageChanged: false,  // the page's size or pixel ratio changed since the game last followed it
    asking: false,  // the page's question is open: the game waits for the answer
    answer: null,  // "yes" or "no" once answered, until the game takes it
    heldSince: null,  // when the page began to hold the game still (performance.now()), while it does
    heldMs: 0,  // how long it held the game before that, in all
    touch: false,  // the player plays by touch: the controls are shown
    ended: null,  // the game's exit code once it has ended
    panel: false,  // the page's text and runs are open over the canvas of a short screen
    waiting: false,  // a new game waits for its player's first key, touch, click or pad button
    onPlayerArrived: null,  // called once the waiting game has its player (runs.js gives it)
  };

  const element = (id) => document.getElementById(id);
  const stage = () => element("stage");
  // What goes fullscreen: the stage, and the panel that Menu opens over it.
  const fullscreenPart = () => document.querySelector("main");

  // --- notes: one line about the runs or the page, in the help's place ---

  // Whether any note is shown: the help makes way for them (shell.html).
  function notesChanged() {
    const shown = [...element("run-notes").children].some((note) => !note.hidden);
    document.body.classList.toggle("noted", shown);
  }

  // One message at a time, an error or a note (none: text empty); it takes
  // the place of a link shown before.
  function showNote(text, isError) {
    const message = element("run-message");
    message.textContent = text;
    message.classList.toggle("error", !!isError);
    message.hidden = !text;
    if (text) element("run-link").hidden = true;
    notesChanged();
    if (text && isError) console.error(text);
  }

  // --- fullscreen ---

  function fullscreenAnswered() { state.fullscreenToggle = true; }

  // A browser without the element Fullscreen API (a phone's), or a frame
  // whose page did not allow it fullscreen: F1 cannot be answered there.
  const canFullscreen = () => document.fullscreenEnabled === true &&
                              typeof Element.prototype.requestFullscreen === "function";

  // Asks the browser to enter fullscreen, or to leave it, inside the input
  // event's own handler (browsers allow it nowhere else); the game hears of it
  // once the browser has answered. Where the page cannot go fullscreen, it
  // says so, and the game hears of no F1.
  function toggleFullscreen() {
    if (!canFullscreen()) {
      showNote("Fullscreen is not available here: " + (window.top === window ? "this browser does not offer it."
                                                       : "the page that holds this game does not allow it."));
      return;
    }
    state.ownFullscreenChange = true;
    if (document.fullscreenElement) {
      document.exitFullscreen().then(fullscreenAnswered, fullscreenAnswered);
    } else {
      fullscreenPart().requestFullscreen({ navigationUI: "hide" }).then(fullscreenAnswered, fullscreenAnswered);
    }
  }

  // F1, taken before the game's own listener sees it (both are on the
  // window; capturing ones run first), so that it never reaches the game as a key.
  function onFullscreenKey(event) {
    if (event.code !== "F1") return;
    event.preventDefault();
    event.stopImmediatePropagation();
    // A held F1 repeats: one press, one toggle.
    if (event.type !== "keydown" || event.repeat) return;
    toggleFullscreen();
  }

  // In fullscreen the game's keys are the game's even where the browser has
  // shortcuts on them (Ctrl+W, Ctrl+T, Ctrl+N): fire and aim up is Ctrl and W.
  function lockGameKeys() {
    if (!navigator.keyboard || !navigator.keyboard.lock) return;
    state.lockedKeys = state.gameKeyCodes.slice();
    navigator.keyboard.lock(state.lockedKeys).catch(() => { state.lockedKeys = null; });
  }

  function unlockGameKeys() {
    if (state.lockedKeys && navigator.keyboard) navigator.keyboard.unlock();
    state.lockedKeys = null;
  }

  function onFullscreenChange() {
    if (document.fullscreenElement) {
      lockGameKeys();
    } else {
      unlockGameKeys();
      notePageChange();
      // The browser left fullscreen on its own (Escape): the game follows.
      if (!state.ownFullscreenChange) state.fullscreenToggle = true;
    }
    state.ownFullscreenChange = false;
  }

  function takeFullscreenToggle() {
    const toggle = state.fullscreenToggle;
    state.fullscreenToggle = false;
    return toggle;
  }

  function gameFullscreen() { return !!document.fullscreenElement && document.fullscreenElement === fullscreenPart(); }

  function leaveFullscreen() {
    if (!document.fullscreenElement) return;
    state.ownFullscreenChange = true;
    document.exitFullscreen().catch(() => {});
  }

  // --- the canvas's size ---

  // The page in device pixels: the game makes its window its share of that
  // (80 %), as it does of the desktop's screen, so the picture is as sharp as the screen is.
  function pageDeviceSize() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(window.innerWidth * ratio));
    const height = Math.max(1, Math.round(window.innerHeight * ratio));
    return [width, followScreen() ? fullHeight(height) : height];
  }

  // The page's text and run buttons below the canvas, as tall as they are at
  // this width on the full page.
  function textHeight() {
    const body = document.body, compact = body.classList.contains("compact"), panel = body.classList.contains("panel");
    body.classList.remove("compact", "panel");
    const height = element("below").getBoundingClientRect().height;
    body.classList.toggle("compact", compact);
    body.classList.toggle("panel", panel);
    return height;
  }

  // Whether the screen is too short for the picture at 80 % and the text
  // below it: the canvas then takes the screen's height, and the text goes
  // into the panel.
  function followScreen() {
    const compact = 0.2 * window.innerHeight < textHeight() + 8;
    document.body.classList.toggle("compact", compact);
    if (!compact) openPanel(false);
    return compact;
  }

  // The largest page size whose share that the game takes (the loader's
  // kwWindowSpan, the C++'s rule) is `height`: from `height` up.
  function fullHeight(height) {
    let page = height;
    while (kwWindowSpan(page + 1) <= height) page++;
    return page;
  }

  // The panel holds the game still while it is open.
  function openPanel(open) {
    if (state.panel === open) return;
    state.panel = open;
    document.body.classList.toggle("panel", open);
    noteHold();
    if (!open && Module.canvas) Module.canvas.focus();
  }

  // The canvas's drawing buffer is width x height device pixels (the game
  // sets it); on the page it takes that many device pixels, whatever the ratio.
  function fitCanvas(width, height) {
    const ratio = window.devicePixelRatio || 1;
    stage().style.setProperty("--canvas-width", width / ratio + "px");
    stage().style.setProperty("--canvas-height", height / ratio + "px");
  }

  function notePageChange() { state.pageChanged = true; }

  // A new pixel ratio (zoom, another screen) is a change of the page's size in
  // device pixels. Each query matches one ratio, so each change watches anew.
  function watchPixelRatio() {
    const query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    query.addEventListener("change", () => { notePageChange(); watchPixelRatio(); }, { once: true });
  }

  // In fullscreen the game keeps its size, shown over the whole screen; a
  // change made meanwhile is followed once the page is back.
  function takePageChange() {
    if (!state.pageChanged || document.fullscreenElement) return false;
    state.pageChanged = false;
    return true;
  }

  // --- the game held still ---

  // Upright, the corridor's view is too narrow to show the player; the page
  // asks a touch player to turn the device (shell.html) and holds the game.
  const portrait = window.matchMedia("(orientation: portrait)");

  function holdsGame() {
    return state.waiting || state.asking || state.panel || document.hidden || (state.touch && portrait.matches);
  }
  // Whether the touch controls are shown (page_input.js): upright, the game is held then.
  function touchShown(shown) {
    state.touch = shown;
    noteHold();
  }

  // --- the game waits for its player ---

  // A new game stands still, as a hidden page's does, until its player is
  // there: a player who reads the page first finds the game at its start.
  function waitForPlayer(wait) {
    state.waiting = wait;
    // A button held since before (Start, for this New game) is no player arriving.
    kwInput.ignoreHeldPadButtons();
    document.body.classList.toggle("waiting", wait);
    noteHold();
  }

  // The player's first input starts the clock; the input itself goes on to
  // the game as any other.
  function playerArrived() {
    if (!state.waiting) return;
    waitForPlayer(false);
    if (state.onPlayerArrived) state.onPlayerArrived();
  }

  function onWaitingKey(event) { if (!event.repeat) playerArrived(); }

  // What is called once the waiting game has its player.
  function onPlayerArrived(handler) { state.onPlayerArrived = handler; }

  // Called on every change of what holds the game, and by the game's loop:
  // the time held is counted from the change itself, even when the browser
  // runs no frame meanwhile (a hidden page).
  function noteHold() {
    const held = holdsGame(), now = performance.now();
    if (held && state.heldSince === null) state.heldSince = now;
    if (!held && state.heldSince !== null) {
      state.heldMs += now - state.heldSince;
      state.heldSince = null;
    }
    return held;
  }

  function heldSeconds() {
    noteHold();
    return (state.heldMs + (state.heldSince === null ? 0 : performance.now() - state.heldSince)) / 1000;
  }

  // --- the question ---

  // The page's own Yes/No box. The browser's confirm() would stop the page
  // until answered, as the desktop's box stops the game, but a frame that is
  // sandboxed without allow-modals answers it No at once, unasked (and browsers
  // hide it in other frames too). This box cannot stop the game's call that
  // asks: the game takes Yes at once and waits; a No presses F1 once more,
  // which asks again and takes the No (see WebWindowSystem::messageBox).
  function ask(caption, text) {
    element("question-caption").textContent = caption;
    element("question-text").textContent = text;
    element("question").hidden = false;
    state.asking = true;
    kwInput.releaseKeys();
    noteHold();
    element("question-yes").focus();
  }

  function answer(yes) {
    if (!state.asking) return;
    element("question").hidden = true;
    state.asking = false;
    noteHold();
    if (!yes) {
      state.answer = "no";
      state.fullscreenToggle = true;
    }
    Module.canvas.focus();
  }

  function takeAnswer() {
    const given = state.answer;
    state.answer = null;
    return given;
  }

  // While the question is open, keys answer it and reach nothing else; a key
  // released meanwhile still reaches the game, so that none stays held.
  function onQuestionKey(event) {
    if (!state.asking || event.type !== "keydown") return;
    event.stopImmediatePropagation();
    if (event.code === "Enter" || event.code === "NumpadEnter" || event.code === "KeyY") {
      event.preventDefault();
      answer(true);
    } else if (event.code === "Escape" || event.code === "KeyN") {
      event.preventDefault();
      answer(false);
    }
  }

  // --- closing the page ---

  // While a game is in progress, closing or reloading the page asks first
  // (the browser's own leave-page question).
  function guardClose(event) {
    event.preventDefault();
    event.returnValue = "";
  }

  // --- messages and the end ---

  function showMessage(caption, text) {
    const item = document.createElement("div");
    item.className = "message";
    const title = document.createElement("strong");
    title.textContent = caption;
    const body = document.createElement("span");
    body.textContent = text;
    item.append(title, " ", body);
    element("messages").append(item);
    console.error(caption + ": " + text);
  }

  function showCursor(show) { Module.canvas.style.cursor = show ? "" : "none"; }

  // Whether this browser gives the page WebGL (a throwaway canvas's context, let go at once).
  function hasWebGL() {
    const gl = document.createElement("canvas").getContext("webgl");
    const lose = gl && gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return !!gl;
  }

  function showEnded(exitCode, text) {
    // A game that cannot draw here says why, and offers nothing that cannot work.
    if (exitCode !== 0 && !hasWebGL()) {
      showMessage("No WebGL:", "this browser does not let the page draw with WebGL, which the game needs. Turn on " +
                  "hardware acceleration (or WebGL) in the browser's settings, or open the page in another browser.");
      text = "The game cannot run in this browser: it has no WebGL to draw with.";
      document.body.classList.add("broken");
    }
    state.ended = exitCode;
    window.removeEventListener("beforeunload", guardClose);
    kwInput.releaseKeys();
    document.body.classList.remove("playing");
    document.body.classList.add("ended");
    element("ended-text").textContent =
        text || (exitCode === 0 ? "The game has ended."
                                : "The game has ended after an error. Reload the page to try again.");
    document.title = "KW Shooter (ended)";
  }

  // A run starts (runs.js): nothing of the run before, no question open,
  // no key held, no F1 pending, and the page shows the game.
  function startRun(watching) {
    waitForPlayer(!watching);
    element("question").hidden = true;
    state.asking = false;
    state.answer = null;
    state.fullscreenToggle = false;
    noteHold();
    kwInput.releaseKeys();
    state.ended = null;
    document.body.classList.remove("ended");
    document.body.classList.add("playing");
  }

  // While a game is in progress, closing the page asks first.
  function guardGame() { window.addEventListener("beforeunload", guardClose); }

  function install(gameKeyCodes) {
    state.gameKeyCodes = gameKeyCodes;
    // First of all, so that every key is seen: even one that the question or F1 takes.
    window.addEventListener("keydown", onWaitingKey, true);
    stage().addEventListener("pointerdown", (event) => {
      if (event.target !== element("panel-open")) playerArrived();
    }, true);
    element("panel-open").addEventListener("click", () => openPanel(true));
    element("panel-close").addEventListener("click", () => openPanel(false));
    window.addEventListener("keydown", onQuestionKey, true);  // before F1's, which it can stop
    element("question-yes").addEventListener("click", () => answer(true));
    element("question-no").addEventListener("click", () => answer(false));
    window.addEventListener("keydown", onFullscreenKey, true);
    window.addEventListener("keyup", onFullscreenKey, true);
    document.addEventListener("fullscreenchange", onFullscreenChange);
    window.addEventListener("resize", notePageChange);
    watchPixelRatio();
    document.addEventListener("visibilitychange", () => { kwInput.releaseKeys(); noteHold(); });
    window.addEventListener("blur", () => kwInput.releaseKeys());
    portrait.addEventListener("change", noteHold);
    kwInput.install();
    if (!canFullscreen()) document.body.classList.add("no-fullscreen");
    document.body.classList.add("playing", "ready");
  }

  // holdsGame also notes the hold's time, as the game's loop asks it every pass.
  return { state, install, element, stage, pageDeviceSize, fitCanvas, takePageChange, takeFullscreenToggle,
           gameFullscreen, leaveFullscreen, toggleFullscreen, ask, answer, takeAnswer, holdsGame: noteHold, heldSeconds,
           playerArrived, onPlayerArrived, touchShown, showNote, notesChanged, showMessage, showCursor, showEnded, startRun, guardGame };
})();
