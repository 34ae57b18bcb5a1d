#pragma once

// What the browser build asks of its page: web_page.cpp calls page.js (kwPage)
// and, for the runs, runs.js (kwRuns).

// The browser window's inner size in device pixels (CSS pixels times the
// device pixel ratio).
void pageSize(int& width, int& height);
// Gives the canvas, whose drawing buffer is width x height, as many device
// pixels on the page.
void fitCanvas(int width, int height);
// Whether the page's size or pixel ratio has changed since the last call; a
// change made in fullscreen is reported once fullscreen has ended.
bool takePageChange();
// Connects the page's own handlers: F1 taken before the game's key listener sees it, asking the
// browser for fullscreen (or leaving it) inside the key's own event, as
// browsers require, and reported to the game once the browser has answered;
// the game's keys locked in fullscreen; the question before the page closes
// while the game is in progress; the page's size followed; the touch controls.
// `lockedCodes` are the places of the keys to lock (web_keyboard.h), space-separated.
void installPage(const char* lockedCodes);
// Whether an F1 has been answered since the last call.
bool takeFullscreenToggle();
// Whether the game (the canvas and what is over it) is fullscreen now.
bool gameFullscreen();
// Leaves fullscreen if the page has it.
void leaveFullscreen();
// Hides or shows the mouse cursor over the canvas.
void showCanvasCursor(bool show);
// A message shown on the page, above the canvas; it stays there.
void showPageMessage(const char* caption, const char* text);
// Opens the page's own Yes/No question over the game; it does not wait (the
// page holds the game until it is answered).
void askPage(const char* caption, const char* text);
// The answer to the question that the game has not taken yet: 1 Yes, 0 No,
// -1 none.
int takePageAnswer();
// The page's gamepads in the Gamepad API's standard layout, as it has them
// now: `padPageValues` numbers each (for each of its `standardPadButtons`
// buttons 1 when pressed or 0, and its value; then the four axes), at most
// `count` in all. Returns how many numbers it wrote.
constexpr int standardPadButtons = 17;
constexpr int padPageValues = 2 * standardPadButtons + 4;
int readPagePads(float* values, int count);
// What the page's touch controls hold now: Jump (1 or 0), Fire, then for each
// finger on the touch pad its offset from the pad's centre over the pad's
// radius (x, then y downwards), at most `count` numbers. Returns how many.
int readPageTouch(float* values, int count);
// F1 by a gamepad: the page asks the browser for fullscreen (or leaves it), as
// for F1 on the keyboard, and the game hears of it once the browser answers.
void toggleFullscreenByPad();
// Whether the page holds the game still: its question is open, the page is
// hidden, or a touch player holds the device upright, where the view is too
// narrow to play. No frame runs then (the window is as if minimised), and the
// game's clock stands still.
bool pageHoldsGame();
// The seconds the page has held the game so far.
double pageHeldSeconds();
// The game loop has ended: the page says so, with the exit code.
void showGameEnded(int exitCode);

// --- The page's runs (web_runs.cpp) ---

// A run has started: a game (recorded) or a replay watched.
void showRunStarted(bool watching);
// A run's last frame as kwsim --final prints it: a game's once it has ended,
// a replay's once its last frame has run.
void showRunLine(bool watching, const char* line);
// A run has ended (Escape, a failure, or the page starting another run): the
// page says so, with the exit code.
void showRunEnded(bool watching, int exitCode);
// Whether the page was opened with a run's link: the page then plays that run
// (or says why it cannot) instead of a game.
bool pageOpensRun();
