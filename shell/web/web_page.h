#pragma once

// What the browser build asks of its page (shell/web_page.cpp, in JavaScript).

// The browser window's inner size in CSS pixels.
void pageSize(int& width, int& height);
// Takes F1 from the page before SDL sees it: asks the browser for fullscreen on
// the canvas (or leaves it) inside the key's own event, as browsers require,
// and reports the key to the game once the browser has answered.
void installFullscreenKey();
// Whether an F1 has been answered since the last call.
bool takeFullscreenToggle();
// Whether the canvas is fullscreen now.
bool canvasFullscreen();
// Leaves fullscreen if the canvas has it.
void leaveFullscreen();
// Hides or shows the mouse cursor over the canvas.
void showCanvasCursor(bool show);
// A message shown on the page, above the canvas; it stays there.
void showPageMessage(const char* caption, const char* text);
// The browser's own modal Yes/No question (OK is Yes); true for Yes.
bool askPage(const char* caption, const char* text);
// The game loop has ended: the page says so, with the exit code.
void showGameEnded(int exitCode);
