// The run archive this site uses: its address, in this one place (for example
// "https://runs.example.org"). Empty: the site has no archive, and the board
// page says so.
window.kwArchiveConfig = { address: "" };
