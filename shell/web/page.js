// The page around the game (shell.html). What the browser layer asks of it
// (web_page.cpp calls these), and what the page does on its own for the
// player. It runs at the top of index.js (--pre-js), before the game starts;
// the runs (saved, shared, watched) are runs.js's, after it.
//
// All of the page's state is in kwPage.state; each thing the page does is a
// small function below, and install() connects them to the page's events.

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
    fingers: new Map(),  // the fingers on the touch controls, by pointerId: { control, x, y } (x, y on the pad)
    ended: null,  // the game's exit code once it has ended
    pads: new Map(),  // the gamepads seen, by index: their names and whether the game can read them
  };

  const element = (id) => document.getElementById(id);
  const stage = () => element("stage");

  // --- fullscreen ---

  function fullscreenAnswered() { state.fullscreenToggle = true; }

  // Asks the browser to enter fullscreen, or to leave it, inside the input
  // event's own handler (browsers allow it nowhere else); the game hears of it
  // once the browser has answered.
  function toggleFullscreen() {
    state.ownFullscreenChange = true;
    if (document.fullscreenElement) {
      document.exitFullscreen().then(fullscreenAnswered, fullscreenAnswered);
    } else {
      stage().requestFullscreen({ navigationUI: "hide" }).then(fullscreenAnswered, fullscreenAnswered);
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

  function gameFullscreen() { return document.fullscreenElement === stage(); }

  function leaveFullscreen() {
    if (!document.fullscreenElement) return;
    state.ownFullscreenChange = true;
    document.exitFullscreen().catch(() => {});
  }

  // --- the canvas's size ---

  // The page in device pixels: the game makes its window 80 % of that, as it
  // does of the desktop's screen, so the picture is as sharp as the screen is.
  function pageDeviceSize() {
    const ratio = window.devicePixelRatio || 1;
    return [Math.max(1, Math.round(window.innerWidth * ratio)), Math.max(1, Math.round(window.innerHeight * ratio))];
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

  function holdsGame() { return state.asking || document.hidden || (state.touch && portrait.matches); }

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

  // --- touch controls ---

  // The touch controls are one more gamepad to the game (web_pads.cpp): the
  // pad is its stick, Jump and Fire its buttons. The page only says where the
  // fingers are.

  function releaseKeys() {
    state.fingers.clear();
    for (const control of document.querySelectorAll(".control.held")) control.classList.remove("held");
  }

  function showTouchControls(show) {
    if (state.touch === show) return;
    state.touch = show;
    document.body.classList.toggle("touch", show);
    if (!show) releaseKeys();
    noteHold();
  }

  // A touch anywhere shows the controls; a key pressed on a keyboard hides them.
  function onAnyPointer(event) { if (event.pointerType === "touch") showTouchControls(true); }
  function onAnyKey(event) { if (!event.repeat) showTouchControls(false); }

  // A finger on the pad: its offset from the pad's centre over the pad's
  // radius, the stick's position (y down, as a stick's).
  function padOffset(event) {
    const box = element("pad").getBoundingClientRect(), radius = box.width / 2;
    return [(event.clientX - (box.left + radius)) / radius, (event.clientY - (box.top + box.height / 2)) / radius];
  }

  // Each control follows its own fingers (pointer capture keeps a finger's
  // events with the control it went down on), so that several at once work.
  function followFingers(control) {
    const held = () => {
      let any = false;
      for (const finger of state.fingers.values()) any = any || finger.control === control.id;
      control.classList.toggle("held", any);
    };
    const place = (event) => {
      const [x, y] = control.id === "pad" ? padOffset(event) : [0, 0];
      state.fingers.set(event.pointerId, { control: control.id, x, y });
    };
    control.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      control.setPointerCapture(event.pointerId);
      place(event);
      held();
    });
    control.addEventListener("pointermove", (event) => {
      if (state.fingers.has(event.pointerId)) place(event);
    });
    const lift = (event) => {
      if (state.fingers.delete(event.pointerId)) held();
    };
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) control.addEventListener(type, lift);
  }

  // What the touch controls hold, as the game reads it once a frame: Jump
  // held, Fire held, then the stick position of each finger on the pad.
  function readTouch() {
    let jump = 0, fire = 0;
    const sticks = [];
    for (const finger of state.fingers.values()) {
      if (finger.control === "jump") jump = 1;
      else if (finger.control === "fire") fire = 1;
      else sticks.push(finger.x, finger.y);
    }
    return [jump, fire].concat(sticks);
  }

  function installTouchControls() {
    for (const id of ["pad", "jump", "fire"]) followFingers(element(id));
    // The touch player's F1; a lifted finger lets the page ask for fullscreen.
    element("fullscreen-button").addEventListener("pointerup", () => toggleFullscreen());
    window.addEventListener("pointerdown", onAnyPointer, true);
    window.addEventListener("keydown", onAnyKey, true);
    stage().addEventListener("contextmenu", (event) => event.preventDefault());
    // Phones and tablets: the controls from the start.
    showTouchControls(window.matchMedia("(hover: none) and (pointer: coarse)").matches);
  }

  // --- gamepads ---

  // Buttons and axes in the Gamepad API's standard layout, as many as it has:
  // the game maps them to its own pad layout (web_pads.cpp).
  const padButtons = 17, padAxes = 4;

  const readable = (pad) => pad && pad.connected && pad.mapping === "standard";

  // Every pad in the standard layout, as the game reads them once a frame:
  // for each button whether it is pressed and its value, then the axes.
  // Browsers show a pad to the page only once one of its buttons has been
  // pressed.
  function readPads() {
    const values = [];
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!readable(pad)) continue;
      for (let b = 0; b < padButtons; b++) {
        const button = pad.buttons[b];
        values.push(button && button.pressed ? 1 : 0, button ? button.value : 0);
      }
      for (let a = 0; a < padAxes; a++) values.push(pad.axes[a] || 0);
    }
    return values;
  }

  // The page says which pads it sees, and when one cannot be used.
  function showPads() {
    const names = [...state.pads.values()].map(
        (p) => (p.readable ? p.name : p.name + " (not in the standard layout: not used)"));
    element("pads").textContent = names.length ? "Gamepad: " + names.join(", ") : "";
    document.body.classList.toggle("pad", names.length > 0);
  }

  function onPadConnected(event) {
    state.pads.set(event.gamepad.index, { name: event.gamepad.id || "a gamepad", readable: readable(event.gamepad) });
    showPads();
  }

  function onPadDisconnected(event) {
    state.pads.delete(event.gamepad.index);
    showPads();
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
    releaseKeys();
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

  function showEnded(exitCode, text) {
    state.ended = exitCode;
    window.removeEventListener("beforeunload", guardClose);
    releaseKeys();
    document.body.classList.remove("playing");
    document.body.classList.add("ended");
    element("ended-text").textContent =
        text || (exitCode === 0 ? "The game has ended."
                                : "The game has ended after an error. Reload the page to try again.");
    document.title = "KW Shooter (ended)";
  }

  // A run starts (runs.js): nothing of the run before, no question open,
  // no key held, no F1 pending, and the page shows the game.
  function startRun() {
    element("question").hidden = true;
    state.asking = false;
    state.answer = null;
    state.fullscreenToggle = false;
    noteHold();
    releaseKeys();
    state.ended = null;
    document.body.classList.remove("ended");
    document.body.classList.add("playing");
  }

  // While a game is in progress, closing the page asks first.
  function guardGame() { window.addEventListener("beforeunload", guardClose); }

  function install(gameKeyCodes) {
    state.gameKeyCodes = gameKeyCodes;
    window.addEventListener("keydown", onQuestionKey, true);  // before F1's, which it can stop
    element("question-yes").addEventListener("click", () => answer(true));
    element("question-no").addEventListener("click", () => answer(false));
    window.addEventListener("keydown", onFullscreenKey, true);
    window.addEventListener("keyup", onFullscreenKey, true);
    document.addEventListener("fullscreenchange", onFullscreenChange);
    window.addEventListener("beforeunload", guardClose);
    window.addEventListener("resize", notePageChange);
    watchPixelRatio();
    document.addEventListener("visibilitychange", () => { releaseKeys(); noteHold(); });
    window.addEventListener("blur", releaseKeys);
    portrait.addEventListener("change", noteHold);
    installTouchControls();
    window.addEventListener("gamepadconnected", onPadConnected);
    window.addEventListener("gamepaddisconnected", onPadDisconnected);
    document.body.classList.add("playing");
  }

  // holdsGame also notes the hold's time, as the game's loop asks it every pass.
  return { state, install, element, pageDeviceSize, fitCanvas, takePageChange, takeFullscreenToggle, gameFullscreen,
           leaveFullscreen, toggleFullscreen, ask, takeAnswer, holdsGame: noteHold, heldSeconds, readTouch, readPads,
           showMessage, showCursor, showEnded, startRun, guardGame };
})();
