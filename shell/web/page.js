// The page around the game (shell.html). What the browser layer asks of it
// (web_page.cpp calls these), and what the page does on its own for the
// player. It runs at the top of index.js (--pre-js), before the game starts.
//
// All of the page's state is in kwPage.state; each thing the page does is a
// small function below, and install() connects them to the page's events.

var kwPage = (function () {
  "use strict";

  const state = {
    fullscreenToggle: false,  // F1 has been answered by the browser: the game's next poll takes it
    ownFullscreenChange: false,  // the page itself asked to enter or leave fullscreen
    lockedKeys: null,  // the codes handed to navigator.keyboard.lock in fullscreen
    pageChanged: false,  // the page's size or pixel ratio changed since the game last followed it
    asking: false,  // the page's question is open: the game waits for the answer
    answer: null,  // "yes" or "no" once answered, until the game takes it
    heldSince: null,  // when the page began to hold the game still (performance.now()), while it does
    heldMs: 0,  // how long it held the game before that, in all
    touch: false,  // the player plays by touch: the controls are shown
    keys: new Map(),  // the game keys that the page holds, by source ("pad", "jump", "fire"): virtual-key codes
    ended: null,  // the game's exit code once it has ended
    pads: new Map(),  // the gamepads seen, by index: their names and whether the game can read them
  };

  // The keys the game reads, by their places on the keyboard. Escape is left
  // out on purpose: in fullscreen it stays the browser's way out.
  const gameKeyCodes = ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", "KeyW", "KeyA", "KeyS", "KeyD",
                        "Space", "ControlLeft", "ControlRight", "F1"];

  // The game's virtual-key codes (world/keys.h).
  const vk = { control: 0x11, space: 0x20, left: 0x25, up: 0x26, right: 0x27, down: 0x28 };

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

  // F1, taken before SDL's own listener sees it (both are on the window;
  // capturing ones run first), so that it never reaches the game as a key.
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
    state.lockedKeys = gameKeyCodes.slice();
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

  // The canvas's drawing buffer is width x height device pixels (SDL sets
  // it); on the page it takes that many device pixels, whatever the ratio.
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

  // --- keys held by the page ---

  function holdKeys(source, keys) {
    if (keys.length) state.keys.set(source, keys);
    else state.keys.delete(source);
  }

  const forgetFingers = [];  // for each control, forgets the fingers it follows

  function releaseKeys() {
    state.keys.clear();
    for (const forget of forgetFingers) forget();
    for (const control of document.querySelectorAll(".control.held")) control.classList.remove("held");
  }

  function keyHeld(virtualKey) {
    for (const keys of state.keys.values()) if (keys.includes(virtualKey)) return true;
    return false;
  }

  // --- touch controls ---

  // The pad's eight directions, counterclockwise from the right, as the keys
  // that walk and aim there.
  const padDirections = [[vk.right], [vk.right, vk.up], [vk.up], [vk.left, vk.up], [vk.left], [vk.left, vk.down],
                         [vk.down], [vk.right, vk.down]];

  // The keys for a finger at (dx, dy) CSS pixels from the pad's centre; none
  // near the centre, where a direction would be a guess.
  function padKeys(dx, dy, radius) {
    if (Math.hypot(dx, dy) < 0.25 * radius) return [];
    const sector = Math.round(Math.atan2(-dy, dx) / (Math.PI / 4));
    return padDirections[(sector + 8) % 8];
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

  // Each control follows its own fingers (pointer capture keeps a finger's
  // events with the control it went down on), so that several at once work.
  function followFingers(control, keysFor) {
    const fingers = new Map();  // pointerId -> the keys it holds
    forgetFingers.push(() => fingers.clear());
    const update = () => {
      const keys = [...new Set([].concat(...fingers.values()))];
      holdKeys(control.id, keys);
      control.classList.toggle("held", fingers.size > 0);
    };
    control.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      control.setPointerCapture(event.pointerId);
      fingers.set(event.pointerId, keysFor(event));
      update();
    });
    control.addEventListener("pointermove", (event) => {
      if (!fingers.has(event.pointerId)) return;
      fingers.set(event.pointerId, keysFor(event));
      update();
    });
    const lift = (event) => {
      if (fingers.delete(event.pointerId)) update();
    };
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) control.addEventListener(type, lift);
  }

  function padKeysAt(event) {
    const pad = element("pad"), box = pad.getBoundingClientRect();
    const dx = event.clientX - (box.left + box.width / 2), dy = event.clientY - (box.top + box.height / 2);
    return padKeys(dx, dy, box.width / 2);
  }

  function installTouchControls() {
    followFingers(element("pad"), padKeysAt);
    followFingers(element("jump"), () => [vk.space]);
    followFingers(element("fire"), () => [vk.control]);
    // The touch player's F1; a lifted finger lets the page ask for fullscreen.
    element("fullscreen-button").addEventListener("pointerup", () => toggleFullscreen());
    window.addEventListener("pointerdown", onAnyPointer, true);
    window.addEventListener("keydown", onAnyKey, true);
    stage().addEventListener("contextmenu", (event) => event.preventDefault());
    // Phones and tablets: the controls from the start.
    showTouchControls(window.matchMedia("(hover: none) and (pointer: coarse)").matches);
  }

  // --- gamepads ---

  // The standard layout's buttons in the order of the game's PadState
  // (shell/gamepad.h): south, east, west, north, back, guide, start, the two
  // sticks, the two shoulders, and the D-pad's up, down, left and right.
  const padButtons = [0, 1, 2, 3, 8, 16, 9, 10, 11, 4, 5, 12, 13, 14, 15];
  const padValues = padButtons.length + 4;  // and the left stick's x and y, the left and right triggers

  const readable = (pad) => pad && pad.connected && pad.mapping === "standard";

  // Every pad in the standard layout, padValues numbers each, as the game reads
  // them once a frame. Browsers show a pad to the page only once one of its
  // buttons has been pressed.
  function readPads() {
    const values = [];
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!readable(pad)) continue;
      for (const b of padButtons) values.push(pad.buttons[b] && pad.buttons[b].pressed ? 1 : 0);
      const trigger = (b) => (pad.buttons[b] ? pad.buttons[b].value : 0);
      values.push(pad.axes[0] || 0, pad.axes[1] || 0, trigger(6), trigger(7));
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

  // --- runs: every game recorded, saved as a file, shared by link; replays watched ---
  //
  // The game (web_runs.cpp) records each game as kwplay --record does, with
  // the replay library's writer, and reads a replay handed to it with the
  // library's reader, as kwsim reads a file: the page only carries the bytes.

  state.runs = {
    kind: null,  // "game" or "watch" while a run is in progress
    recorded: false,  // a game has been recorded: Save and Share take its recording
    gameStarted: null,  // when that game started (a Date): its file's name
    watchedLast: false,  // the latest run was a replay watched, not the recorded game
    handing: null,  // the replay being handed to the game: { name, fromLink }
    watching: null,  // the name of the replay being (or last) watched
    saveUrl: null,  // the object URL of the latest saved recording
    linkRun: null,  // the run in the page's own address: { bytes } or { error }, until played
    // The longest link the page makes, in characters. About 2.5 characters
    // hold a frame of a recording at 60 frames a second: some 50 seconds of
    // play, more than a winning run takes. Every browser opens far longer
    // links, and mail and most chat programs pass one of this length on
    // whole; a longer run goes as a file.
    linkLimit: 8192,
  };

  // A run's link: the recording, deflated (zlib's format, whose checksum tells
  // a damaged link from a run) and in URL-safe base64, in the fragment, which
  // never goes to the server.
  const runLinkTag = "#run=";
  const runMaxBytes = 16 << 20;  // what a link may inflate to: more is no recording of this page

  function recordingBytes() {
    const at = Module._kwRecording(), size = Module._kwRecordingSize();
    return HEAPU8.slice(at, at + size);
  }

  const twoDigits = (n) => String(n).padStart(2, "0");

  // kwshooter-2025-01-31-142530.replay: the date and time the game started.
  function runFileName(started) {
    return "kwshooter-" + started.getFullYear() + "-" + twoDigits(started.getMonth() + 1) + "-" +
           twoDigits(started.getDate()) + "-" + twoDigits(started.getHours()) + twoDigits(started.getMinutes()) +
           twoDigits(started.getSeconds()) + ".replay";
  }

  function showRunLine(about, line) {
    element("run-about").textContent = about;
    element("run-line").textContent = line || "(no frame ran)";
    element("run-state").hidden = false;
  }

  // The line that kwsim --final gives on the recording as it is now (`taken`:
  // saved or shared); a game in progress goes on past it.
  function showRecordingLine(taken) {
    const about = state.runs.kind === "game" ? "Your game's latest frame when " + taken + ":"
                                             : "Last frame of your game:";
    showRunLine(about, UTF8ToString(Module._kwRecordingLine()));
  }

  // One message at a time about runs: an error, or a note.
  function showRunMessage(text, isError) {
    const message = element("run-message");
    message.textContent = text;
    message.classList.toggle("error", !!isError);
    message.hidden = !text;
    if (text && isError) console.error(text);
  }

  function updateRunControls() {
    const runs = state.runs;
    for (const save of document.querySelectorAll(".save-run")) {
      save.hidden = !runs.recorded;
      save.textContent = runs.watchedLast ? "Save your last game" : "Save this run";
    }
    element("share-run").hidden = !runs.recorded;
    element("new-game").hidden = runs.kind === "game";
  }

  // The player's own actions on runs leave the keys with the game again.
  function backToGame() { if (state.runs.kind) Module.canvas.focus(); }

  // The recording as a file, downloaded by the link itself (its href is made
  // when it is clicked, so it holds every frame up to then).
  function onSave(event) {
    const runs = state.runs;
    if (!runs.recorded) {
      event.preventDefault();
      return;
    }
    if (runs.saveUrl) URL.revokeObjectURL(runs.saveUrl);
    runs.saveUrl = URL.createObjectURL(new Blob([recordingBytes()], { type: "application/octet-stream" }));
    event.currentTarget.href = runs.saveUrl;
    event.currentTarget.download = runFileName(runs.gameStarted);
    showRecordingLine("saved");
    setTimeout(backToGame, 0);
  }

  const tooMuch = "it holds more than a recording would";

  async function streamBytes(stream, limit) {
    const reader = stream.getReader(), chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        reader.cancel().catch(() => {});
        throw new Error(tooMuch);
      }
      chunks.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  function addressWithout() { return location.href.slice(0, location.href.length - location.hash.length); }

  async function runLink(bytes) {
    const packed = await streamBytes(new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate")),
                                     Infinity);
    let binary = "";
    for (let i = 0; i < packed.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, packed.subarray(i, i + 0x8000));
    const data = btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    return addressWithout() + runLinkTag + data;
  }

  // The recording in a link's fragment; an Error that says what is wrong with
  // a damaged link (cut short, mistyped), before anything of it is played.
  async function linkRunBytes(fragment) {
    const data = fragment.slice(runLinkTag.length);
    const damaged = (why) => new Error("the link is damaged (" + why + ")");
    if (!/^[A-Za-z0-9_-]+$/.test(data)) throw damaged("it has characters that no run's link has");
    let binary;
    try {
      binary = atob(data.replace(/-/g, "+").replace(/_/g, "/"));
    } catch (e) {
      throw damaged("it is cut short");
    }
    const packed = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    try {
      return await streamBytes(new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate")),
                               runMaxBytes);
    } catch (e) {
      throw damaged(e.message === tooMuch ? tooMuch : "its run does not unpack: a part is missing or changed");
    }
  }

  async function onShare() {
    if (!state.runs.recorded) return;
    const bytes = recordingBytes();
    showRecordingLine("shared");
    setTimeout(backToGame, 0);
    let link;
    try {
      link = await runLink(bytes);
    } catch (e) {
      showRunMessage("No link could be made: " + e.message, true);
      return;
    }
    const box = element("run-link");
    if (link.length > state.runs.linkLimit) {
      box.hidden = true;
      showRunMessage("This run is too long for a link (" + link.length + " characters; a link holds " +
                     state.runs.linkLimit + "): save it as a file instead, and send the file.", true);
      document.querySelector("#runs .save-run").focus();
      return;
    }
    showRunMessage("");
    const text = element("link-text");
    text.value = link;
    box.hidden = false;
    element("link-note").textContent = "The link to this run (" + link.length + " characters):";
    if (navigator.clipboard) {
      const copied = () => {
        element("link-note").textContent = "Copied: the link to this run (" + link.length + " characters):";
      };
      navigator.clipboard.writeText(link).then(copied, () => {});
    }
  }

  // Hands a replay's bytes to the game, which reads them as kwsim reads a
  // file: one it rejects is rejected with kwsim's message, and nothing else
  // changes; one it reads ends the run in progress and is watched.
  function watchBytes(bytes, name, fromLink) {
    const at = Module._kwReplayBuffer(bytes.length);
    HEAPU8.set(bytes, at);
    state.runs.handing = { name, fromLink };
    const watched = Module._kwWatchReplay() === 1;
    state.runs.handing = null;
    const said = UTF8ToString(Module._kwReplayMessage());
    if (!watched) {
      showRunMessage("Cannot watch " + name + ": " + said, true);
      return false;
    }
    showRunMessage(said ? name + ": " + said : "");
    return true;
  }

  function watchFile(file) {
    if (!file) return;
    file.arrayBuffer().then((buffer) => watchBytes(new Uint8Array(buffer), file.name, false),
                            (e) => showRunMessage("Cannot read " + file.name + ": " + e.message, true));
  }

  function onWatchChosen(event) {
    watchFile(event.target.files[0]);
    event.target.value = "";  // the same file chosen again plays again
  }

  const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");

  function onDragOver(event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  }

  function onDrop(event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    watchFile(event.dataTransfer.files[0]);
  }

  const linkName = "the run in this link";
  const nothingToWatch = "Nothing to watch: the run in this link cannot be played.";

  // A run's link played: the whole recording is unpacked and read before any
  // of it plays, so a damaged link plays nothing. At the page's opening, when
  // nothing else runs, the page says so in place of the game.
  function watchLinkBytes(linked, atOpening) {
    let watched = false;
    if (linked.error)
      showRunMessage("Cannot watch " + linkName + ": " + linked.error.message + ". Nothing of it was played.", true);
    else
      watched = watchBytes(linked.bytes, linkName, true);
    if (!watched && atOpening) showEnded(0, nothingToWatch);
  }

  function watchLink(fragment) {
    linkRunBytes(fragment).then((bytes) => watchLinkBytes({ bytes }, false),
                                (error) => watchLinkBytes({ error }, false));
  }

  function onHashChange() {
    if (location.hash.startsWith(runLinkTag)) watchLink(location.hash);
  }

  // The address keeps a run's link while that run is on the page; anything
  // else played forgets it, so that a reload does not replay it.
  function forgetRunLink() {
    if (location.hash.startsWith(runLinkTag)) history.replaceState(null, "", addressWithout());
  }

  // Called by the game (web_page.cpp).
  function runStarted(watching) {
    const runs = state.runs;
    runs.kind = watching ? "watch" : "game";
    runs.watchedLast = watching && runs.recorded;
    if (!(watching && runs.handing && runs.handing.fromLink)) forgetRunLink();
    // Nothing of the run before: no question open, no key held, no F1 pending.
    element("question").hidden = true;
    state.asking = false;
    state.answer = null;
    state.fullscreenToggle = false;
    noteHold();
    releaseKeys();
    state.ended = null;
    document.body.classList.remove("ended");
    document.body.classList.add("playing");
    document.body.classList.toggle("watching", watching);
    element("run-link").hidden = true;
    if (watching) {
      runs.watching = runs.handing ? runs.handing.name : "a replay";
      element("watch-state").textContent = "Watching " + runs.watching + " at its recorded pace; Escape ends it.";
      document.title = "KW Shooter (watching)";
    } else {
      runs.recorded = true;
      runs.gameStarted = new Date();
      element("watch-state").textContent = "";
      window.addEventListener("beforeunload", guardClose);
      document.title = "KW Shooter";
    }
    updateRunControls();
    Module.canvas.focus();
  }

  function runLine(watching, line) {
    showRunLine(watching ? "Last frame of " + state.runs.watching + ":" : "Last frame of your game:", line);
    if (watching) {
      element("watch-state").textContent = "Watched " + state.runs.watching + " to its end; Escape closes it.";
    }
  }

  function runEnded(watching, exitCode) {
    state.runs.kind = null;
    element("watch-state").textContent = "";
    showEnded(exitCode, watching && exitCode === 0 ? "The replay has ended." : null);
    document.body.classList.remove("watching");
    updateRunControls();
  }

  // At the game's start: true when the address holds a run's link, which the
  // page then plays (or says why it cannot) instead of a game.
  function opensRun() {
    const linked = state.runs.linkRun;
    if (!linked) return false;
    state.runs.linkRun = null;
    setTimeout(() => watchLinkBytes(linked, true), 0);
    return true;
  }

  // Before the game starts (a run dependency holds it): the run in the address.
  function readLinkAtOpening() {
    if (!location.hash.startsWith(runLinkTag)) return;
    addRunDependency("run-link");
    linkRunBytes(location.hash).then((bytes) => { state.runs.linkRun = { bytes }; },
                                     (error) => { state.runs.linkRun = { error }; })
        .finally(() => removeRunDependency("run-link"));
  }

  function installRuns() {
    for (const save of document.querySelectorAll(".save-run")) save.addEventListener("click", onSave);
    element("share-run").addEventListener("click", onShare);
    for (const start of document.querySelectorAll(".new-game")) {
      start.addEventListener("click", () => Module._kwNewGame());
    }
    element("watch-run").addEventListener("click", () => element("watch-file").click());
    element("watch-file").addEventListener("change", onWatchChosen);
    element("link-text").addEventListener("focus", (event) => event.target.select());
    window.addEventListener("dragover", onDragOver);
    window.addEventListener("drop", onDrop);
    window.addEventListener("hashchange", onHashChange);
    updateRunControls();
  }

  Module.preRun = [].concat(Module.preRun || [], readLinkAtOpening);

  function install() {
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
    installRuns();
    document.body.classList.add("playing");
  }

  // holdsGame also notes the hold's time, as the game's loop asks it every pass.
  return { state, install, pageDeviceSize, fitCanvas, takePageChange, takeFullscreenToggle, gameFullscreen,
           leaveFullscreen, toggleFullscreen, ask, takeAnswer, holdsGame: noteHold, heldSeconds, holdKeys,
           keyHeld, padKeys, readPads, padValues, showMessage, showCursor, showEnded,
           runStarted, runLine, runEnded, opensRun };
})();
