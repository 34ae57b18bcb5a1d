// The page's input besides the keyboard (web_keyboard.cpp has the keys): the
// touch controls over the canvas and the gamepads, as the game reads them once
// a frame (web_pads.cpp), and the pads' own buttons for the page (its question,
// New game). It runs after page.js (kwPage, whose state it reads: whether
// touch controls are shown, whether the question is open) at the top of index.js.

var kwInput = (function () {
  "use strict";

  const state = {
    fingers: new Map(),  // the fingers on the touch controls, by pointerId: { control, x, y } (x, y on the pad)
    pads: new Map(),  // the gamepads seen, by index: their names and whether the game can read them
    padsPressed: new Set(),  // the pads' buttons pressed at the last read, "pad:button"
    padButtonsBefore: new Set(),  // the pads' buttons pressed at the page's last look, "pad:button"
    onPadStart: null,  // called when Start alone is pressed on a pad (runs.js gives it: New game)
  };
  const page = kwPage.state, element = kwPage.element;

  // --- touch controls ---

  // The touch controls are one more gamepad to the game (web_pads.cpp): the
  // pad is its stick, Jump and Fire its buttons. The page only says where the
  // fingers are.

  function releaseKeys() {
    state.fingers.clear();
    for (const control of document.querySelectorAll(".control.held")) control.classList.remove("held");
  }

  function showTouchControls(show) {
    if (page.touch === show) return;
    document.body.classList.toggle("touch", show);
    if (!show) releaseKeys();
    kwPage.touchShown(show);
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
    element("fullscreen-button").addEventListener("pointerup", () => kwPage.toggleFullscreen());
    window.addEventListener("pointerdown", onAnyPointer, true);
    window.addEventListener("keydown", onAnyKey, true);
    kwPage.stage().addEventListener("contextmenu", (event) => event.preventDefault());
    // Phones and tablets: the controls from the start.
    showTouchControls(window.matchMedia("(hover: none) and (pointer: coarse)").matches);
  }

  // --- gamepads ---

  // Buttons and axes in the Gamepad API's standard layout, as many as it has:
  // the game maps them to its own pad layout (web_pads.cpp).
  const padButtons = 17, padAxes = 4;
  const padSouthButton = 0, padEastButton = 1, padBackButton = 8, padStartButton = 9;

  const readable = (pad) => pad && pad.connected && pad.mapping === "standard";

  // Every pad in the standard layout, as the game reads them once a frame:
  // for each button whether it is pressed and its value, then the axes.
  // Browsers show a pad to the page only once one of its buttons has been
  // pressed.
  function readPads() {
    const values = [], pressed = new Set();
    let newlyPressed = false;
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!readable(pad)) continue;
      for (let b = 0; b < padButtons; b++) {
        const button = pad.buttons[b];
        values.push(button && button.pressed ? 1 : 0, button ? button.value : 0);
        if (!button || !button.pressed) continue;
        const name = pad.index + ":" + b;
        pressed.add(name);
        newlyPressed = newlyPressed || !state.padsPressed.has(name);
      }
      for (let a = 0; a < padAxes; a++) values.push(pad.axes[a] || 0);
    }
    // A button still held from before the game began is no player arriving.
    state.padsPressed = pressed;
    if (newlyPressed) kwPage.playerArrived();
    return values;
  }

  // The buttons pressed on the pads now, "pad:button".
  function pressedPadButtons() {
    const pressed = new Set();
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!readable(pad)) continue;
      pad.buttons.forEach((button, b) => { if (button && button.pressed) pressed.add(pad.index + ":" + b); });
    }
    return pressed;
  }

  // The page's own pad buttons, watched on every animation frame (also when
  // no game runs to read the pads): the question that a pad can raise
  // (Back+North) is answered by a pad, south Yes and east No; Start alone is
  // New game, once the game is over or has ended (Back+Start is the game's Escape).
  function watchPadButtons() {
    const pressed = pressedPadButtons(), before = state.padButtonsBefore;
    state.padButtonsBefore = pressed;
    for (const name of pressed) {
      if (before.has(name)) continue;
      const [pad, button] = name.split(":").map(Number);
      if (page.asking && (button === padSouthButton || button === padEastButton)) {
        kwPage.answer(button === padSouthButton);
      } else if (button === padStartButton && !pressed.has(pad + ":" + padBackButton) && state.onPadStart) {
        state.onPadStart();
      }
    }
    requestAnimationFrame(watchPadButtons);
  }

  // What is called when Start alone is pressed on a pad.
  function onPadStart(handler) { state.onPadStart = handler; }

  // The buttons held now are no player arriving (a new game's, held since before it).
  function ignoreHeldPadButtons() { state.padsPressed = pressedPadButtons(); }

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

  function install() {
    installTouchControls();
    window.addEventListener("gamepadconnected", onPadConnected);
    window.addEventListener("gamepaddisconnected", onPadDisconnected);
    requestAnimationFrame(watchPadButtons);
  }

  return { state, install, releaseKeys, readTouch, readPads, onPadStart, ignoreHeldPadButtons };
})();
