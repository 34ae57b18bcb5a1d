// What the archive's two pages (the board and the moderator's) share: the
// page's elements by id, its status line, a table's cells, a link that acts
// on the page, and Watch's fetch of a run. Loaded after archive.js, before the
// page's own script; its style is archive-page.css.
"use strict";

window.kwArchivePage = (() => {
  const element = (id) => document.getElementById(id);
  const say = (text) => { element("message").textContent = text; };

  // A cell of the text, as text (textContent), never as markup.
  function cell(row, text, className) {
    const td = document.createElement("td");
    td.textContent = text;
    if (className) td.className = className;
    row.appendChild(td);
    return td;
  }

  // A link whose click is the page's own (Watch, Share), not a way to another page.
  function action(text, className, onClick) {
    const link = document.createElement("a");
    link.href = "#";
    link.className = className;
    link.textContent = text;
    link.addEventListener("click", (event) => {
      event.preventDefault();
      onClick();
    });
    return link;
  }

  // The run's recording fetched and its link for the game page made, handed to
  // open (null when the run is too long for a link: then its file is the way).
  async function watch(id, open) {
    try {
      await open(await kwArchive.runLink(await kwArchive.recording(id)));
    } catch (e) {
      say("Cannot watch run " + id + ": " + e.message);
    }
  }

  // False, said on the page, when the site names no archive.
  function configured() {
    if (kwArchive.configured()) return true;
    say("This site has no run archive configured (archive-config.js names its address).");
    return false;
  }

  return { element, say, cell, action, watch, configured };
})();
