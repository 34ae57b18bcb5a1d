// The run archive from a page: the board, one run, its recording, a run's
// link and a race's link for the game page, and submitting a recording. The
// player's name is asked once; name and key stay in this browser's storage.
// The two links are written and read here alone: the game page (its runs.js)
// makes and plays them with these functions, the board and the moderator's
// page make them.
"use strict";

window.kwArchive = (() => {
  const nameItem = "kwArchiveName", keysItem = "kwArchiveKeys", pendingItem = "kwArchivePending";

  const address = () => ((window.kwArchiveConfig && window.kwArchiveConfig.address) || "").replace(/\/+$/, "");
  const configured = () => address() !== "";

  async function api(path, options) {
    if (!configured()) throw new Error("this site has no run archive configured");
    let response;
    try {
      response = await fetch(address() + path, options);
    } catch (e) {
      throw new Error("the archive at " + address() + " cannot be reached");
    }
    if (path.endsWith("/replay") && response.ok) return new Uint8Array(await response.arrayBuffer());
    let answer;
    try {
      answer = await response.json();
    } catch (e) {
      throw new Error("the archive answered " + response.status + " without its JSON");
    }
    if (!response.ok) {
      const error = new Error(answer.error || "the archive answered " + response.status);
      error.status = response.status;
      // A run refused from the main board: the player's words, and the open board as the way on.
      error.player = answer.player || null;
      error.openBoard = answer.open_board === true;
      throw error;
    }
    return answer;
  }

  // A page of the board: the first, or the one after or before a page's
  // `next` or `previous` place (the archive pages by the last entry seen).
  function board(kind = "main", { after = null, before = null, limit = 50 } = {}) {
    let query = "/api/board?board=" + encodeURIComponent(kind) + "&limit=" + Number(limit);
    if (after) query += "&after=" + encodeURIComponent(after);
    else if (before) query += "&before=" + encodeURIComponent(before);
    return api(query);
  }
  const run = (id) => api("/api/runs/" + Number(id));
  const recording = (id) => api("/api/runs/" + Number(id) + "/replay");
  const recordingAddress = (id) => address() + "/api/runs/" + Number(id) + "/replay";

  // --- a run's link ---

  // The recording, deflated (zlib's format, whose checksum tells a damaged
  // link from a run) and in URL-safe base64 without padding, after "#run=" in
  // the game page's address: the fragment, which never goes to the server.
  const runLinkTag = "#run=";
  // The longest link the page makes, in characters. About 2.5 characters
  // hold a frame of a recording at 60 frames a second: some 50 seconds of
  // play, more than a winning run takes. Every browser opens far longer
  // links, and mail and most chat programs pass one of this length on
  // whole; a longer run goes as a file.
  const linkLimit = 8192;
  const linkMaxBytes = 16 << 20;  // what a link may inflate to: more is no recording of the page's
  const tooMuch = "it holds more than a recording would";

  // A stream's bytes; refused past `limit`.
  async function streamBytes(stream, limit) {
    const reader = stream.getReader(), chunks = [];
    for (let size = 0; ;) {
      const { done, value } = await reader.read();
      if (done) return new Uint8Array(await new Blob(chunks).arrayBuffer());
      size += value.length;
      if (size > limit) {
        reader.cancel().catch(() => {});
        throw new Error(tooMuch);
      }
      chunks.push(value);
    }
  }

  // The recording (bytes) as a link holds it: what follows its "#run=".
  async function runLinkData(bytes) {
    const packed = new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(
        new CompressionStream("deflate"))).arrayBuffer());
    let binary = "";
    for (let i = 0; i < packed.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, packed.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  // A game page's address without a fragment: the site's index.html by default.
  const gamePageAddress = (gamePage) => new URL(gamePage || "index.html", location.href).href;

  // The link on a game page to the run whose data that is, however long.
  const runLinkTo = (data, gamePage) => gamePageAddress(gamePage) + runLinkTag + data;

  // The game page's link to a recording, as the page itself makes one; null
  // when it would be longer than a link the page takes: then the file is the way.
  async function runLink(bytes, gamePage) {
    const link = runLinkTo(await runLinkData(bytes), gamePage);
    return link.length <= linkLimit ? link : null;
  }

  // The run's data in an address's fragment (location.hash); null when the
  // fragment is no run's link.
  const runLinkIn = (fragment) => (fragment.startsWith(runLinkTag) ? fragment.slice(runLinkTag.length) : null);

  // The recording that a link's data holds; an Error that says what is wrong
  // with a damaged link (cut short, mistyped), before anything of it is played.
  async function runLinkBytes(data) {
    const damaged = (why) => new Error("the link is damaged (" + why + ")");
    if (!data) throw new Error("the link holds no run (nothing follows its #run=)");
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
                               linkMaxBytes);
    } catch (e) {
      throw damaged(e.message === tooMuch ? tooMuch : "its run does not unpack: a part is missing or changed");
    }
  }

  // --- a race's link ---

  // The game page racing the archive's run by its number, after "#race=": that
  // page fetches the run itself, so any run can be raced, a long one too.
  const raceLinkTag = "#race=";
  const raceLink = (id, gamePage) => gamePageAddress(gamePage) + raceLinkTag + Number(id);

  // The run that an address's fragment names to race: null when the fragment
  // is no race's link, else { id } (the number as the link has it); where the
  // link names no run, { id: null } with an Error that says so (what stands
  // there is anyone's text, not a run's number to show).
  // (At most 15 digits: every such number is exact as the page's Number, which
  // rounds past 2^53, so the run fetched is the run named.)
  function raceLinkIn(fragment) {
    if (!fragment.startsWith(raceLinkTag)) return null;
    const id = fragment.slice(raceLinkTag.length);
    return /^[1-9][0-9]{0,14}$/.test(id) ? { id } : { id: null, error: new Error("the link names no run") };
  }

  // --- the player's name and keys ---

  function keys() {
    try {
      return JSON.parse(localStorage.getItem(keysItem)) || {};
    } catch (e) {
      return {};
    }
  }

  const rememberKey = (name, key) => {
    const all = keys(), mine = all[address()] || {};
    mine[name] = key;
    all[address()] = mine;
    localStorage.setItem(keysItem, JSON.stringify(all));
  };

  // The key shown once, in a box that holds it selected: Ctrl+C (or a long
  // press) copies it, for the name's use in another browser.
  const showKeyInPrompt = (name, key) =>
    window.prompt("The name " + name + " is yours. Its key lets you use the name in another browser, " +
                  "or after this one's storage is cleared. Copy it now and keep it:", key);
  const askKeyInPrompt = (name) =>
    window.prompt("The name " + name + " is claimed. If it is yours, paste its key " +
                  "(shown when you claimed it); or Cancel and choose another name:");

  // Submits a recording (bytes). `ask` asks the player's name when none is
  // kept; `askKey` asks for a claimed name's key when this browser has none;
  // `showKey` shows a new name's key once (by default in a prompt box, where
  // it can be copied). Resolves to the archive's answer: id, rank, time,
  // board; rejects with an Error that says why.
  async function submit(bytes, { board: kind = "main", ask = (q) => window.prompt(q), askKey = askKeyInPrompt,
                                 showKey = showKeyInPrompt } = {}) {
    let name = localStorage.getItem(nameItem);
    if (!name) {
      name = (ask("Your name on the run archive's board:") || "").trim();
      if (!name) throw new Error("no name given");
    }
    const send = (key) => {
      const headers = { "Content-Type": "text/plain" };
      if (key) headers.Authorization = "Bearer " + key;
      return api("/api/runs?name=" + encodeURIComponent(name) + "&board=" + encodeURIComponent(kind),
                 { method: "POST", headers, body: bytes });
    };
    const kept = (keys()[address()] || {})[name];
    let answer;
    try {
      answer = await send(kept);
    } catch (e) {
      // Claimed in another browser, or before this one's storage was cleared.
      if (e.status !== 401 || kept) throw e;
      const pasted = ((await askKey(name)) || "").trim();
      if (!pasted) throw e;
      answer = await send(pasted);
      rememberKey(name, pasted);
    }
    localStorage.setItem(nameItem, name);
    if (answer.key) {
      rememberKey(name, answer.key);
      await showKey(name, answer.key);
    }
    if (answer.moderation && answer.moderation.state === "pending") rememberPending(answer.id);
    return answer;
  }

  // The runs this browser submitted that wait for a moderator, by archive: when
  // one is decided, the page tells its player (pendingNews).
  function pendingRuns() {
    try {
      return JSON.parse(localStorage.getItem(pendingItem)) || {};
    } catch (e) {
      return {};
    }
  }

  function keepPending(ids) {
    const all = pendingRuns();
    all[address()] = ids;
    localStorage.setItem(pendingItem, JSON.stringify(all));
  }

  const rememberPending = (id) => keepPending([...new Set([...(pendingRuns()[address()] || []), id])]);

  // The runs decided since: [{id, state, note}] (approved, or rejected with the
  // reason), each said once; a run the archive no longer has is forgotten.
  async function pendingNews() {
    const waiting = pendingRuns()[address()] || [], still = [], news = [];
    for (const id of waiting) {
      try {
        const info = await run(id);
        if (info.moderation.state === "pending") still.push(id);
        else news.push({ id, state: info.moderation.state, note: info.moderation.note || "" });
      } catch (e) {
        if (e.status !== 404) still.push(id);  // unreachable: asked again next time
      }
    }
    keepPending(still);
    return news;
  }

  // A moderator's approval (step "approve") or rejection ("reject", with the
  // reason for the player), with the operator's token as typed in the page.
  const moderate = (id, step, token, reason) =>
    api("/api/runs/" + Number(id) + "/" + (step === "approve" ? "approve" : "reject"),
        { method: "POST", headers: { Authorization: "Bearer " + token, "Content-Type": "text/plain" },
          body: step === "approve" ? undefined : reason });

  return { configured, address, board, run, recording, recordingAddress, runLink, runLinkData, runLinkTo, runLinkIn,
           runLinkBytes, linkLimit, raceLink, raceLinkIn, submit, pendingNews, moderate };
})();
