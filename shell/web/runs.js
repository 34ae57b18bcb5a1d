// The page's runs: every game recorded, saved as a file, shared by link;
// replays watched. It runs after page.js at the top of index.js (a second
// --pre-js). The game (web_runs.cpp) records each game as kwplay --record
// does, with the replay library's writer, and reads a replay handed to it with
// the library's reader, as kwsim reads a file: the page only carries the bytes.
// Games race ghosts too (the races, below).
//
// The runs' state is kwRuns.state; the page's own (the question, the keys,
// the end) is kwPage's, which a run asks to start afresh. A run's link and a
// race's link are made and read by archive.js (kwArchive), which alone has their format.

var kwRuns = (function () {
  "use strict";

  const state = {
    kind: null,  // "game" or "watch" while a run is in progress
    playing: false,  // the game in progress has its player (it waits for one until then)
    over: false,  // the game in progress has drawn Game Over or Level Complete: New game is offered
    recorded: false,  // a game has been recorded: Save and Share take its recording
    gameStarted: null,  // when that game started (a Date): its file's name
    watchedLast: false,  // the latest run was a replay watched, not the recorded game
    completed: false,  // the latest game completed the level alive: the run archive ranks it
    handing: null,  // the replay being handed to the game: { name, fromLink }
    watching: null,  // the name of the replay being (or last) watched
    saveUrl: null,  // the object URL of the latest saved recording
    linkRun: null,  // the run in the page's own address: { bytes } or { error }, until played
    racing: null,  // the ghost the games race: { name }, until the player plays alone or watches
    watchedRun: null,  // the replay watched last, to race: { name, bytes }
    raceAtOpening: null,  // the archive's run in the address (#race=ID): { id, bytes } or { id, error }
  };

  function recordingBytes() {
    const at = Module._kwRecording(), size = Module._kwRecordingSize();
    return HEAPU8.slice(at, at + size);
  }

  const element = kwPage.element;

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
    kwPage.notesChanged();
  }

  // The line that kwsim --final gives on the recording as it is now (`taken`:
  // saved or shared); a game in progress goes on past it.
  function showRecordingLine(taken) {
    const about = state.kind === "game" && state.playing ? "Your game's latest frame when " + taken + ":"
                                                          : "Last frame of your game:";
    showRunLine(about, UTF8ToString(Module._kwRecordingLine()));
  }

  // One message at a time about runs: an error, or a note.
  const showRunMessage = (text, isError) => kwPage.showNote(text, isError);

  // A new run's page has no notes of the run before.
  function clearNotes() {
    for (const id of ["run-state", "run-link", "run-message", "submit-open"]) element(id).hidden = true;
    kwPage.notesChanged();
  }

  // Save and Share take the latest game's recording: after a replay watched,
  // and until a new game has its player, that is the game before.
  const earlierGame = () => state.watchedLast || (state.kind === "game" && !state.playing);

  function updateRunControls() {
    const runs = state;
    for (const save of document.querySelectorAll(".save-run")) {
      save.hidden = !runs.recorded;
      save.textContent = earlierGame() ? "Save your last game" : "Save this run";
    }
    element("share-run").hidden = !runs.recorded;
    element("share-run").textContent = earlierGame() ? "Share your last game by link" : "Share by link";
    element("new-game").hidden = runs.kind === "game" && !runs.over;
    document.body.classList.toggle("over", runs.kind === "game" && runs.over);
    // Only a game that completed the level, and only where the site has a run archive.
    element("submit-run").hidden = !(runs.completed && window.kwArchive && kwArchive.configured());
    updateRaceControls();
  }

  // New game is offered once the game is over, and once a run has ended (not
  // while a replay is watched: Escape ends that first).
  const offersNewGame = () => state.kind === null || (state.kind === "game" && state.over);

  // Started from the page's own event handlers, never from inside the game's
  // loop (a pad is read there), which a new game replaces.
  function newGame() { setTimeout(() => Module._kwNewGame(), 0); }

  function onPadStart() { if (offersNewGame()) newGame(); }

  function gameOver() {
    state.over = true;
    updateRunControls();
  }

  // The player's own actions on runs leave the keys with the game again.
  function backToGame() { if (state.kind) Module.canvas.focus(); }

  // The recording as a file, downloaded by the link itself (its href is made
  // when it is clicked, so it holds every frame up to then).
  function onSave(event) {
    const runs = state;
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

  function addressWithout() { return location.href.slice(0, location.href.length - location.hash.length); }

  // This page's link to a recording (of any length: the limit is kwArchive.linkLimit).
  const runLink = async (bytes) => kwArchive.runLinkTo(await kwArchive.runLinkData(bytes), addressWithout());

  // The link copied to the clipboard within the click's own activation: the clipboard is
  // handed the link to come at once, as a ClipboardItem whose text is a promise (WebKit
  // counts a click as the player's for about a second, and the link comes after an await).
  // True once the clipboard holds it; false where the browser refuses, or has no clipboard
  // for the page (a site without https), or the link is too long to share.
  function copyLink(linking) {
    const text = linking.then((link) => {
      if (link.length > kwArchive.linkLimit) throw new Error("too long");
      return link;
    });
    text.catch(() => {});  // what a refused copy leaves is no error of the page's
    let copying;
    try {
      if (window.ClipboardItem && navigator.clipboard.write) {
        const blob = text.then((link) => new Blob([link], { type: "text/plain" }));
        blob.catch(() => {});  // nor one that the browser refuses before it has read the item
        copying = navigator.clipboard.write([new ClipboardItem({ "text/plain": blob })]);
      } else {
        copying = text.then((link) => navigator.clipboard.writeText(link));
      }
    } catch (e) {
      copying = Promise.reject(e);
    }
    return copying.then(() => true, () => false);
  }

  // A copy refused: the link's box selected, for the player's own copy, and the page says so.
  function offerLinkToCopy(link) {
    const text = element("link-text");
    text.focus({ preventScroll: true });
    text.select();
    // Words about as long as "Copied: …", so that the notes keep to their place (a longer text
    // put the link's box on a line of its own, and the frame's line out of view at 1920x969).
    element("link-note").textContent = "Not copied: the link (" + link.length +
                                       " characters) is selected; copy it with Ctrl+C (\u2318C) or a long press:";
  }

  async function onShare() {
    if (!state.recorded) return;
    const bytes = recordingBytes();
    showRecordingLine("shared");
    setTimeout(backToGame, 0);
    const linking = runLink(bytes);
    const copied = copyLink(linking);
    let link;
    try {
      link = await linking;
    } catch (e) {
      showRunMessage("No link could be made: " + e.message, true);
      return;
    }
    const box = element("run-link");
    if (link.length > kwArchive.linkLimit) {
      showRunMessage("This run is too long for a link (" + link.length + " characters; a link holds " +
                     kwArchive.linkLimit + "): save it as a file instead, and send the file.", true);
      document.querySelector("#runs .save-run").focus();
      return;
    }
    showRunMessage("");
    const text = element("link-text");
    text.value = link;
    box.hidden = false;
    kwPage.notesChanged();
    element("link-note").textContent = "The link to this run (" + link.length + " characters):";
    if (await copied) {
      element("link-note").textContent = "Copied: the link to this run (" + link.length + " characters):";
    } else {
      offerLinkToCopy(link);
    }
  }

  // Hands a replay's bytes to the game, which reads them as kwsim reads a
  // file: one it rejects is rejected with kwsim's message, and nothing else
  // changes; one it reads ends the run in progress and is watched.
  function watchBytes(bytes, name, fromLink) {
    const at = Module._kwReplayBuffer(bytes.length);
    HEAPU8.set(bytes, at);
    state.handing = { name, fromLink };
    const watched = Module._kwWatchReplay() === 1;
    state.handing = null;
    const said = UTF8ToString(Module._kwReplayMessage());
    if (!watched) {
      showRunMessage("Cannot watch " + name + ": " + said, true);
      return false;
    }
    showRunMessage(said ? name + ": " + said : "");
    state.racing = null;  // a replay watched ends the race
    state.watchedRun = { name, bytes };
    updateRaceControls();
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
    if (!watched && atOpening) kwPage.showEnded(0, nothingToWatch);
  }

  function watchLink(data) {
    kwArchive.runLinkBytes(data).then((bytes) => watchLinkBytes({ bytes }, false),
                                      (error) => watchLinkBytes({ error }, false));
  }

  function onHashChange() {
    const data = kwArchive.runLinkIn(location.hash);
    if (data !== null) watchLink(data);
  }

  // The address keeps a run's link while that run is on the page; anything
  // else played forgets it, so that a reload does not replay it.
  function forgetRunLink() {
    if (kwArchive.runLinkIn(location.hash) !== null) history.replaceState(null, "", addressWithout());
  }

  // The recorded game to the site's run archive, which replays it and ranks it;
  // the player's name is asked once (archive.js keeps it, with its key).
  function onSubmit() { submitRecording(recordingBytes()); }

  // A recording to the archive's main board; refused from it, the refusal says
  // why in a player's words and offers the open board, which takes the same
  // recording in one click ("Submit to the open board").
  async function submitRecording(bytes, board = "main") {
    const button = element("submit-run"), open = element("submit-open");
    button.disabled = open.disabled = true;
    open.hidden = true;
    open.onclick = null;
    showRunMessage("Submitting your run to " + kwArchive.address() + "…");
    setTimeout(backToGame, 0);
    try {
      const answer = await kwArchive.submit(bytes, { board });
      showRunMessage(submissionSaid(answer));
    } catch (e) {
      if (e.openBoard) {
        showRunMessage(e.player || e.message, true);
        open.hidden = false;
        open.onclick = () => submitRecording(bytes, "open");
      } else {
        showRunMessage("The run archive did not take this run: " + e.message, true);
      }
    } finally {
      button.disabled = open.disabled = false;
    }
  }

  // What a submission's answer tells the player: the run's place, or that it
  // waits for a moderator (the archive's own words, as kwsubmit prints them).
  function submissionSaid(answer) {
    if (answer.moderation && answer.moderation.note) return answer.moderation.note + " (Run " + answer.id + ", " +
                                                            answer.time + " s.)";
    return "Your run is on the archive's " + (answer.board || "main") + " board: rank " + answer.rank + ", " +
           answer.time + " s (run " + answer.id + ").";
  }

  // At the page's opening: the runs submitted from here that a moderator has
  // decided since, approved or not, and why.
  function moderationNews() {
    if (!window.kwArchive || !kwArchive.configured()) return;
    kwArchive.pendingNews().then((news) => {
      if (news.length) showRunMessage(news.map((n) => "Your run " + n.id + ": " + n.note).join(" "));
    }, () => {});
  }

  // Called by the game (web_page.cpp).
  function runCompleted() {
    if (state.kind !== "game") return;
    state.completed = true;
    updateRunControls();
    keepBest();
  }

  function runStarted(watching) {
    const runs = state;
    if (!watching) runs.completed = false;
    runs.kind = watching ? "watch" : "game";
    runs.playing = false;
    runs.over = false;
    if (watching) runs.watchedLast = runs.recorded;
    if (!(watching && runs.handing && runs.handing.fromLink)) forgetRunLink();
    if (watching) forgetRaceLink();  // a replay watched ends the race its address named
    kwPage.startRun(watching);
    document.body.classList.toggle("watching", watching);
    clearNotes();
    if (watching) {
      runs.watching = runs.handing ? runs.handing.name : "a replay";
      element("watch-state").textContent = "Watching " + runs.watching + " at its recorded pace; Escape ends it.";
      document.title = "KW Shooter (watching)";
    } else {
      element("watch-state").textContent = "";
      document.title = "KW Shooter";
      runs.watchedRun = null;
      showRaceState();
    }
    updateRunControls();
    Module.canvas.focus();
  }

  // The waiting game has its player (kwPage): its recording starts with the
  // frame that follows, the earlier game's stays savable until then.
  function playerArrived() {
    const runs = state;
    if (runs.kind !== "game") return;
    runs.playing = true;
    runs.recorded = true;
    runs.watchedLast = false;
    runs.gameStarted = new Date();
    kwPage.guardGame();
    updateRunControls();
  }

  function runLine(watching, line) {
    showRunLine(watching ? "Last frame of " + state.watching + ":" : "Last frame of your game:", line);
    if (watching) {
      element("watch-state").textContent = "Watched " + state.watching + " to its end; Escape closes it.";
    }
  }

  function runEnded(watching, exitCode) {
    state.kind = null;
    state.playing = false;
    state.over = false;
    element("watch-state").textContent = "";
    kwPage.showEnded(exitCode, watching && exitCode === 0 ? "The replay has ended." : null);
    document.body.classList.remove("watching");
    updateRunControls();
  }

  // At the game's start: true when the address holds a run's link, which the
  // page then plays (or says why it cannot) instead of a game.
  function opensRun() {
    if (opensRace()) return true;
    const linked = state.linkRun;
    if (!linked) return false;
    state.linkRun = null;
    setTimeout(() => watchLinkBytes(linked, true), 0);
    return true;
  }

  // Before the game starts (a run dependency holds it): the run in the address.
  function readLinkAtOpening() {
    const data = kwArchive.runLinkIn(location.hash);
    if (data === null) return;
    addRunDependency("run-link");
    kwArchive.runLinkBytes(data).then((bytes) => { state.linkRun = { bytes }; }, (error) => { state.linkRun = { error }; })
        .finally(() => removeRunDependency("run-link"));
  }

  // --- races: a ghost drawn beside the player, from a watched or shared run,
  // a run of the archive (#race=ID, the board's Race), or the player's best ---

  // The player's best completed run, kept in this browser: { seconds, run, date },
  // its recording as a link holds it (kwArchive.runLinkData).
  const bestItem = "kwBestRun";
  // The archive's run that the address names to race (kwArchive.raceLinkIn), or null.
  const raceInAddress = () => kwArchive.raceLinkIn(location.hash);

  function readBest() {
    try {
      const best = JSON.parse(localStorage.getItem(bestItem));
      return best && typeof best.seconds === "number" && typeof best.run === "string" ? best : null;
    } catch (e) {
      return null;
    }
  }

  const bestName = (best) => "your best run (" + best.seconds.toFixed(3) + " s)";

  // Not offered in the midst of a game: the player's keys are the game's then.
  function updateRaceControls() {
    const midGame = state.kind === "game" && state.playing && !state.over;
    element("race-run").hidden = !state.watchedRun;
    element("race-best").hidden = !readBest() || midGame;
    element("play-alone").hidden = !state.racing || midGame;
  }

  // What the page says of the race in progress, where it says what is watched.
  function showRaceState() {
    if (state.racing) element("watch-state").textContent = "Racing " + state.racing.name + ": New game races it again.";
  }

  // Hands a recording to the game as the ghost to race, which it reads as kwsim
  // reads a file: one it rejects changes nothing, and the refusal in kwsim's
  // words is returned; one it reads ends the run in progress, and a new game
  // races it (null). The address keeps a race's link (#race=ID) only while
  // that race is on.
  function raceBytes(bytes, name, fromLink) {
    const at = Module._kwReplayBuffer(bytes.length);
    HEAPU8.set(bytes, at);
    const before = state.racing;
    state.racing = { name };  // for the new game's page, as the game starts it
    const raced = Module._kwRaceReplay() === 1;
    const said = UTF8ToString(Module._kwReplayMessage());
    if (!raced) {
      state.racing = before;
      return "Cannot race " + name + ": " + said;
    }
    if (!fromLink) forgetRaceLink();
    if (said) showRunMessage(name + ": " + said);
    return null;
  }

  function race(bytes, name) {
    const refused = raceBytes(bytes, name, false);
    if (refused) showRunMessage(refused, true);
  }

  function forgetRaceLink() {
    if (raceInAddress()) history.replaceState(null, "", addressWithout());
  }

  // Started from the page's own handlers, never inside the game's loop.
  function onRaceWatched() {
    const run = state.watchedRun;
    if (run) setTimeout(() => race(run.bytes, run.name), 0);
  }

  function onRaceBest() {
    const best = readBest();
    if (!best) return;
    kwArchive.runLinkBytes(best.run).then((bytes) => race(bytes, bestName(best)),
                                          (e) => showRunMessage("Cannot race " + bestName(best) + ": " + e.message, true));
  }

  function onPlayAlone() {
    state.racing = null;
    forgetRaceLink();
    setTimeout(() => Module._kwPlayAlone(), 0);
  }

  // A recorded game that completes the level alive sooner than the best kept
  // (or with none kept) is the best from now on: its recording up to the
  // completing frame, which is the frame just run.
  async function keepBest() {
    const seconds = Module._kwCompletedSeconds();
    const best = readBest();
    if (!(seconds >= 0) || (best && best.seconds <= seconds)) return;
    const bytes = recordingBytes();
    try {
      const run = await kwArchive.runLinkData(bytes);
      localStorage.setItem(bestItem, JSON.stringify({ seconds, run, date: new Date().toISOString() }));
    } catch (e) {
      showRunMessage("Your best run could not be kept in this browser's storage: " + e.message, true);
      return;
    }
    updateRaceControls();
    showRunMessage("Your best run so far, " + seconds.toFixed(3) + " s, is kept in this browser: Race your best races it.");
  }

  // The archive's run that the address names, fetched and read before the race
  // begins; or, when it cannot be, the page's words (and at the page's opening,
  // when nothing else runs, a game without it).
  function raceArchiveRun(raced, atOpening) {
    const name = raced.id === null ? "the link's run" : "run " + raced.id + " of the archive";
    const refused = raced.error ? "Cannot race " + name + ": " + raced.error.message + "."
                                : raceBytes(raced.bytes, name, true);
    if (!refused) return;
    forgetRaceLink();
    if (atOpening) Module._kwNewGame();
    showRunMessage(refused, true);
  }

  function fetchArchiveRun(raced) {
    if (raced.error) return Promise.resolve(raced);
    return kwArchive.recording(raced.id).then((bytes) => ({ id: raced.id, bytes }),
                                              (error) => ({ id: raced.id, error }));
  }

  // At the game's start: true when the address names the archive's run to race.
  function opensRace() {
    const raced = state.raceAtOpening;
    if (!raced) return false;
    state.raceAtOpening = null;
    setTimeout(() => raceArchiveRun(raced, true), 0);
    return true;
  }

  // Before the game starts (a run dependency holds it): the archive's run in the address.
  function readRaceAtOpening() {
    const named = raceInAddress();
    if (!named) return;
    addRunDependency("race-run");
    fetchArchiveRun(named).then((raced) => { state.raceAtOpening = raced; })
        .finally(() => removeRunDependency("race-run"));
  }

  function onRaceHashChange() {
    const named = raceInAddress();
    if (named) fetchArchiveRun(named).then((raced) => raceArchiveRun(raced, false));
  }

  function installRaces() {
    element("race-run").addEventListener("click", onRaceWatched);
    element("race-best").addEventListener("click", onRaceBest);
    element("play-alone").addEventListener("click", onPlayAlone);
    window.addEventListener("hashchange", onRaceHashChange);
  }

  function installRuns() {
    for (const save of document.querySelectorAll(".save-run")) save.addEventListener("click", onSave);
    element("share-run").addEventListener("click", onShare);
    element("submit-run").addEventListener("click", onSubmit);
    for (const start of document.querySelectorAll(".new-game")) {
      start.addEventListener("click", newGame);
    }
    element("watch-run").addEventListener("click", () => element("watch-file").click());
    element("watch-file").addEventListener("change", onWatchChosen);
    element("link-text").addEventListener("focus", (event) => event.target.select());
    window.addEventListener("dragover", onDragOver);
    window.addEventListener("drop", onDrop);
    window.addEventListener("hashchange", onHashChange);
    kwPage.onPlayerArrived(playerArrived);
    kwInput.onPadStart(onPadStart);
    installRaces();
    updateRunControls();
    moderationNews();
  }

  Module.preRun = [].concat(Module.preRun || [], readLinkAtOpening, readRaceAtOpening);

  return { state, install: installRuns, runStarted, gameOver, runLine, runEnded, runCompleted, opensRun,
           submitRecording };
})();
