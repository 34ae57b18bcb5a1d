// The board page: the archive's runs, fastest first, a page at a time. Every
// name goes in as text (textContent), never as markup. Watch opens the game
// page on the run by its link; a run too long for a link offers its file.
// Race opens the game page racing the run, which that page fetches itself.
"use strict";

(() => {
  // The page shown, and where it was asked from: none (the first), or after
  // or before a place another page named.
  const state = { kind: "main", from: {}, page: null, pageSize: 50 };
  const { element, say, cell, action } = kwArchivePage;

  // Watch and Share: the run's link made (the message cleared meanwhile), and opened or shown.
  function watch(id, open) {
    say("");
    return kwArchivePage.watch(id, open);
  }

  // Too long for a link: the recording as a file, for the game page's Watch a run, where Watch was.
  function offerFile(id, button) {
    const file = document.createElement("a");
    file.href = kwArchive.recordingAddress(id);
    file.textContent = "Download the recording";
    file.className = "download";
    button.replaceWith(file);
    say("This run is too long for a link: download its recording, and open it with Watch a run on the game page.");
  }

  // Watch, for the run id: its recording fetched and played on the game's page.
  function watchLink(id) {
    const button = action("Watch", "watch",
                          () => watch(id, (link) => (link ? location.assign(link) : offerFile(id, button))));
    return button;
  }

  // Share shows the run's link, to copy.
  function shareLink(id, button) {
    return action("Share", "share", () => watch(id, (link) => {
      if (!link) return offerFile(id, button);
      const box = element("share-link");
      box.value = link;
      box.hidden = false;
      box.select();
      say("The link to run " + id + " is selected: copy it and send it.");
    }));
  }

  // The game page racing the run as a ghost (kwArchive.raceLink).
  function raceLink(id) {
    const race = document.createElement("a");
    race.href = kwArchive.raceLink(id);
    race.className = "race";
    race.textContent = "Race";
    return race;
  }

  // The times as the board shows them: to the millisecond, with as many more digits as tell
  // a time from a neighbour's that looks the same; a time equal to a neighbour's is a tie
  // (the earlier run ranks first).
  function timeTexts(runs) {
    return runs.map((run, i) => {
      const near = [runs[i - 1], runs[i + 1]].filter((other) => other);
      let digits = 3;
      while (digits < 9 && near.some((other) => other.time !== run.time &&
                                               other.time.toFixed(digits) === run.time.toFixed(digits))) digits++;
      return run.time.toFixed(digits) + " s" + (near.some((other) => other.time === run.time) ? " (tie)" : "");
    });
  }

  function show(page) {
    const body = element("board");
    body.replaceChildren();
    const times = timeTexts(page.runs);
    for (const [i, run] of page.runs.entries()) {
      const row = document.createElement("tr");
      row.dataset.id = run.id;
      cell(row, String(run.rank), "rank");
      cell(row, run.name, "name");
      cell(row, times[i], "time");
      cell(row, run.date.replace("T", " ").replace("Z", " UTC"), "date");
      playCell(row, run.report);
      const button = watchLink(run.id);
      cell(row, "").append(button, " ", shareLink(run.id, button), " ", raceLink(run.id));
      body.appendChild(row);
    }
    state.page = page;
    const first = page.offset + 1, last = page.offset + page.runs.length;
    element("page-about").textContent =
        page.runs.length ? "runs " + first + " to " + last + " of " + page.total : "no runs yet";
    element("previous").disabled = !page.previous;
    element("next").disabled = !page.next;
    showPending(page.pending || []);
  }

  // A run's report in a line: its frame rate and times, the share of its frames of one
  // length, its key changes; what a moderator is asked to look at, after it.
  function reportText(report) {
    if (!report || !report.frames) return "";
    const ms = (s) => (s * 1000).toFixed(1) + " ms";
    let text = (report.frames / report.seconds).toFixed(1) + " frames/s (" + ms(report.shortest_frame) + " to " +
               ms(report.longest_frame) + ", " + Math.round(report.same_share * 100) + " % of one length), " +
               report.key_changes_per_second.toFixed(1) + " key changes/s (" +
               Math.round(report.period_share * 100) + " % on every " + report.period_frames + "th frame)";
    if (report.shortest_hold) text += ", shortest hold " + ms(report.shortest_hold);
    return text;
  }

  function playCell(row, report) {
    const td = cell(row, reportText(report), "play");
    if (report && report.flags && report.flags.length) {
      td.classList.add("flagged");
      td.title = report.flags.join("; ");
    }
    return td;
  }

  // The runs a moderator has yet to see, each at the place it would take: not ranked yet.
  function showPending(runs) {
    const body = element("pending");
    body.replaceChildren();
    element("pending-runs").hidden = runs.length === 0 || state.kind !== "main";
    const times = timeTexts(runs);
    for (const [i, run] of runs.entries()) {
      const row = document.createElement("tr");
      row.dataset.id = run.id;
      cell(row, "pending", "rank");
      cell(row, run.name, "name");
      cell(row, times[i] + " (place " + run.place + ")", "time");
      cell(row, run.date.replace("T", " ").replace("Z", " UTC"), "date");
      const play = playCell(row, run.report);
      if (run.report && run.report.flags && run.report.flags.length)
        play.textContent += ". For a moderator: " + run.report.flags.join("; ");
      cell(row, "").append(watchLink(run.id));
      body.appendChild(row);
    }
  }

  async function load() {
    if (!kwArchivePage.configured()) return;
    say("");
    try {
      show(await kwArchive.board(state.kind, { ...state.from, limit: state.pageSize }));
    } catch (e) {
      say("The board cannot be shown: " + e.message);
    }
  }

  element("board-kind").addEventListener("change", (e) => {
    state.kind = e.target.value;
    state.from = {};
    load();
  });
  element("previous").addEventListener("click", () => {
    state.from = { before: state.page.previous };
    load();
  });
  element("next").addEventListener("click", () => {
    state.from = { after: state.page.next };
    load();
  });
  window.kwBoard = { state, load, reportText };
  load();
})();
