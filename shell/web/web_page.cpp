/*
 * Carries the game's calls to the page's JavaScript and brings the answers back. A plain C++
 * function stands before an EM_JS one that runs in the page, so callers see bool and references
 * while only numbers and pointers cross over. Flags cross as 0 or 1, text as a pointer to a
 * zero-ended UTF-8 string, and lists of floats through a buffer the caller owns. Nothing is
 * remembered on this side: the state is the page's, and the calls named take... hand over news
 * held there.
 */
#include "web_page.h"

#include <emscripten.h>

// The page's side of each of these is in page.js (kwPage), page_input.js (kwInput) and runs.js (kwRuns).
// clang-format off
EM_JS(int, pageWidth, (), { return kwPage.pageDeviceSize()[0]; });
EM_JS(int, pageHeight, (), { return kwPage.pageDeviceSize()[1]; });
EM_JS(void, fitCanvasJs, (int width, int height), { kwPage.fitCanvas(width, height); });
EM_JS(int, takePageChangeJs, (), { return kwPage.takePageChange() ? 1 : 0; });
// The split is at single spaces: "KeyA KeyB" gives two codes, while a doubled space or an empty
// string would give an empty code among them.
EM_JS(void, installPageJs, (const char* lockedCodes), {
    kwPage.install(UTF8ToString(lockedCodes).split(" "));
    kwRuns.install();
});
EM_JS(int, takeFullscreenToggleJs, (), { return kwPage.takeFullscreenToggle() ? 1 : 0; });
EM_JS(int, gameFullscreenJs, (), { return kwPage.gameFullscreen() ? 1 : 0; });
EM_JS(void, leaveFullscreenJs, (), { kwPage.leaveFullscreen(); });
EM_JS(void, showCanvasCursorJs, (int show), { kwPage.showCursor(show !== 0); });
EM_JS(void, showPageMessageJs, (const char* caption, const char* text), {
    kwPage.showMessage(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, askPageJs, (const char* caption, const char* text), {
    kwPage.ask(UTF8ToString(caption), UTF8ToString(text));
});
// Null has to be told apart first: no answer is -1, "yes" is 1, and any other answer counts as 0.
EM_JS(int, takePageAnswerJs, (), {
    const given = kwPage.takeAnswer();
    return given === null ? -1 : given === "yes" ? 1 : 0;
});
EM_JS(int, pageHoldsGameJs, (), { return kwPage.holdsGame() ? 1 : 0; });
EM_JS(double, pageHeldSecondsJs, (), { return kwPage.heldSeconds(); });
EM_JS(void, showGameEndedJs, (int exitCode), { kwPage.showEnded(exitCode); });
// `values` is a byte address and HEAPF32 counts in floats, hence the shift by 2: address 4096 is
// element 1024. A list longer than `count` is cut, and elements from n on stay unwritten, so the
// caller must go by the result.
EM_JS(int, readPagePadsJs, (float* values, int count), {
    const read = kwInput.readPads();
    const n = Math.min(read.length, count);
    for (let i = 0; i < n; i++) HEAPF32[(values >> 2) + i] = read[i];
    return n;
});
// With room for 22 numbers, eleven fingers (2 + 2 * 11 = 24) are cut to ten whole ones.
EM_JS(int, readPageTouchJs, (float* values, int count), {
    const read = kwInput.readTouch();
    const n = Math.min(read.length, count);
    for (let i = 0; i < n; i++) HEAPF32[(values >> 2) + i] = read[i];
    return n;
});
EM_JS(void, toggleFullscreenJs, (), { kwPage.toggleFullscreen(); });
// clang-format on

void pageSize(int& width, int& height) {
    // No page event handler can run between these two calls, so both belong to one size.
    width = pageWidth();
    height = pageHeight();
}

void installPage(const char* lockedCodes) { installPageJs(lockedCodes); }
void fitCanvas(int width, int height) { fitCanvasJs(width, height); }
bool takePageChange() { return takePageChangeJs() != 0; }
void leaveFullscreen() { leaveFullscreenJs(); }
void showCanvasCursor(bool show) { showCanvasCursorJs(show ? 1 : 0); }
void showPageMessage(const char* caption, const char* text) { showPageMessageJs(caption, text); }
void showGameEnded(int exitCode) { showGameEndedJs(exitCode); }
bool takeFullscreenToggle() { return takeFullscreenToggleJs() != 0; }
bool gameFullscreen() { return gameFullscreenJs() != 0; }
void askPage(const char* caption, const char* text) { askPageJs(caption, text); }
// Stays an int: as a bool, the -1 for no answer would read as Yes.
int takePageAnswer() { return takePageAnswerJs(); }
bool pageHoldsGame() { return pageHoldsGameJs() != 0; }
double pageHeldSeconds() { return pageHeldSecondsJs(); }
int readPagePads(float* values, int count) { return readPagePadsJs(values, count); }
int readPageTouch(float* values, int count) { return readPageTouchJs(values, count); }
void toggleFullscreenByPad() { toggleFullscreenJs(); }

// --- The page's runs ---
// clang-format off
EM_JS(void, showRunStartedJs, (int watching), { kwRuns.runStarted(watching !== 0); });
EM_JS(void, showGameOverJs, (), { kwRuns.gameOver(); });
// UTF8ToString copies the text during the call, so `line` may point into a temporary string, as it
// does for a watched replay.
EM_JS(void, showRunLineJs, (int watching, const char* line), { kwRuns.runLine(watching !== 0, UTF8ToString(line)); });
EM_JS(void, showRunEndedJs, (int watching, int exitCode), { kwRuns.runEnded(watching !== 0, exitCode); });
EM_JS(void, showRunCompletedJs, (), { kwRuns.runCompleted(); });
EM_JS(int, pageOpensRunJs, (), { return kwRuns.opensRun() ? 1 : 0; });
// clang-format on

void showRunStarted(bool watching) { showRunStartedJs(watching ? 1 : 0); }
void showGameOver() { showGameOverJs(); }
void showRunLine(bool watching, const char* line) { showRunLineJs(watching ? 1 : 0, line); }
void showRunEnded(bool watching, int exitCode) { showRunEndedJs(watching ? 1 : 0, exitCode); }
void showRunCompleted() { showRunCompletedJs(); }
bool pageOpensRun() { return pageOpensRunJs() != 0; }
