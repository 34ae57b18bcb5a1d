// The moderator's page: the runs waiting, each with Watch, Approve and Reject
// (with a reason). The token is read from its field at each step, sent only to
// the archive, and kept nowhere: not in the page, its storage or its address.
"use strict";

(() => {
  const { element, say, cell, action } = kwArchivePage;
  const token = () => element("token").value.trim();

  function button(text, className, onClick) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.className = className;
    b.addEventListener("click", onClick);
    return b;
  }

  // Watch opens the game page on the run in a tab of its own, this page kept; a run too long
  // for a link comes as its file.
  const watchLink = (id) => action("Watch", "watch", () => kwArchivePage.watch(id, (link) => {
    if (link) window.open(link, "_blank", "noopener");
    else location.assign(kwArchive.recordingAddress(id));
  }));

  async function decide(id, step, reasonBox) {
    const reason = reasonBox ? reasonBox.value.trim() : "";
    if (step === "reject" && !reason) {
      say("Give the player a reason to reject run " + id + ".");
      reasonBox.focus();
      return;
    }
    try {
      const answer = await kwArchive.moderate(id, step, token(), reason);
      await list();
      say(step === "approve" ? "Run " + id + " approved: rank " + answer.rank + " on the main board."
                             : "Run " + id + " rejected: it stays on the open board, with your reason.");
    } catch (e) {
      say("Run " + id + " was not " + (step === "approve" ? "approved" : "rejected") + ": " + e.message);
    }
  }

  async function list() {
    if (!kwArchivePage.configured()) return;
    const page = await kwArchive.board("main", { limit: 1 });
    const body = element("waiting");
    body.replaceChildren();
    for (const run of page.pending) {
      const row = document.createElement("tr");
      row.dataset.id = run.id;
      cell(row, String(run.place), "place");
      cell(row, run.name, "name");
      cell(row, run.time.toFixed(3) + " s", "time");
      const report = run.report || {};
      cell(row, (report.flags && report.flags.length ? report.flags.join("; ") : "nothing flagged: a run of the "
                                                                                  + "first places"), "play");
      const actions = cell(row, "");
      const reason = document.createElement("input");
      reason.className = "reason";
      reason.placeholder = "Why not, for the player";
      reason.setAttribute("aria-label", "Reason to reject run " + run.id);
      actions.append(watchLink(run.id), " ", button("Approve", "approve", () => decide(run.id, "approve")), " ",
                     reason, " ", button("Reject", "reject", () => decide(run.id, "reject", reason)));
      body.appendChild(row);
    }
    if (!page.pending.length) say("No run waits for a moderator.");
  }

  element("token-form").addEventListener("submit", (event) => {
    event.preventDefault();
    say("");
    list().catch((e) => say("The runs waiting cannot be shown: " + e.message));
  });
  window.kwModerate = { list };
})();
