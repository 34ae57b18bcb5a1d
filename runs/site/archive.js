// The run archive from a page: the board, one run, its recording, a run's
// link for the game page, and submitting a recording. The player's name is
// asked once; name and key stay in this browser's storage.
"use strict";

window.kwArchive = (() => {
  const linkLimit = 8192;  // the game page's longest link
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

  async function deflated(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The game page's link to a recording, as the page itself makes one: zlib's
  // deflate in URL-safe base64 without padding after "#run=". Null when it
  // would be longer than a link the page takes: then the file is the way.
  async function runLink(bytes, gamePage) {
    const packed = await deflated(bytes);
    let binary = "";
    for (let i = 0; i < packed.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, packed.subarray(i, i + 0x8000));
    const data = btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    const link = new URL(gamePage || "index.html", location.href).href + "#run=" + data;
    return link.length <= linkLimit ? link : null;
  }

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

  return { configured, address, board, run, recording, recordingAddress, runLink, submit, linkLimit, pendingNews,
           moderate };
})();
