// The run archive from a page: the board, one run, its recording, a run's
// link for the game page, and submitting a recording. The player's name is
// asked once; name and key stay in this browser's storage.
"use strict";

window.kwArchive = (() => {
  const linkLimit = 8192;  // the game page's longest link
  const nameItem = "kwArchiveName", keysItem = "kwArchiveKeys";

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
      throw error;
    }
    return answer;
  }

  const board = (kind = "main", offset = 0, limit = 50) =>
    api("/api/board?board=" + encodeURIComponent(kind) + "&offset=" + offset + "&limit=" + limit);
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

  // Submits a recording (bytes); `ask` asks the player's name when none is kept
  // (window.prompt by default). Resolves to the archive's answer: id, rank,
  // time, board; rejects with an Error that says why.
  async function submit(bytes, { board: kind = "main", ask = (q) => window.prompt(q) } = {}) {
    let name = localStorage.getItem(nameItem);
    if (!name) {
      name = (ask("Your name on the run archive's board:") || "").trim();
      if (!name) throw new Error("no name given");
    }
    const all = keys(), mine = all[address()] || {};
    const headers = { "Content-Type": "text/plain" };
    if (mine[name]) headers.Authorization = "Bearer " + mine[name];
    const answer = await api("/api/runs?name=" + encodeURIComponent(name) + "&board=" + encodeURIComponent(kind),
                             { method: "POST", headers, body: bytes });
    localStorage.setItem(nameItem, name);
    if (answer.key) {
      mine[name] = answer.key;
      all[address()] = mine;
      localStorage.setItem(keysItem, JSON.stringify(all));
    }
    return answer;
  }

  return { configured, address, board, run, recording, recordingAddress, runLink, submit, linkLimit };
})();
