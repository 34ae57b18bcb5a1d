#include "web_page.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, pageWidth, (), { return window.innerWidth; });
EM_JS(int, pageHeight, (), { return window.innerHeight; });

EM_JS(void, installFullscreenKeyJs, (), {
    const canvas = Module.canvas;
    Module.kwToggle = false;
    Module.kwAsked = false;
    // Before SDL's own key listener (both are on the window; capturing ones run
    // first), so that F1 never reaches the game as a key.
    const onF1 = (event) => {
        if (event.code !== "F1") return;
        event.preventDefault();
        event.stopImmediatePropagation();
        if (event.type !== "keydown" || event.repeat) return;
        const answered = () => { Module.kwToggle = true; };
        Module.kwAsked = true;
        if (document.fullscreenElement) {
            document.exitFullscreen().then(answered, answered);
        } else {
            canvas.requestFullscreen().then(answered, answered);
        }
    };
    window.addEventListener("keydown", onF1, true);
    window.addEventListener("keyup", onF1, true);
    // The browser leaves fullscreen on its own (Escape): the game follows.
    document.addEventListener("fullscreenchange", () => {
        if (!document.fullscreenElement && !Module.kwAsked) Module.kwToggle = true;
        Module.kwAsked = false;
    });
});

EM_JS(int, takeFullscreenToggleJs, (), {
    const toggle = Module.kwToggle;
    Module.kwToggle = false;
    return toggle ? 1 : 0;
});

EM_JS(int, canvasFullscreenJs, (), { return document.fullscreenElement === Module.canvas ? 1 : 0; });

EM_JS(void, leaveFullscreenJs, (), {
    if (document.fullscreenElement) {
        Module.kwAsked = true;
        document.exitFullscreen().catch(() => {});
    }
});

EM_JS(void, showCanvasCursorJs, (int show), { Module.canvas.style.cursor = show ? "" : "none"; });

EM_JS(void, showPageMessageJs, (const char* caption, const char* text), {
    const box = document.getElementById("messages");
    const item = document.createElement("div");
    item.className = "message";
    const title = document.createElement("strong");
    title.textContent = UTF8ToString(caption);
    const body = document.createElement("span");
    body.textContent = UTF8ToString(text);
    item.append(title, " ", body);
    box.append(item);
    console.error(UTF8ToString(caption) + ": " + UTF8ToString(text));
});

EM_JS(int, askPageJs, (const char* caption, const char* text), {
    return window.confirm(UTF8ToString(caption) + "\n\n" + UTF8ToString(text)) ? 1 : 0;
});

EM_JS(void, showGameEndedJs, (int exitCode), {
    document.body.classList.add("ended");
    document.getElementById("ended").textContent =
        exitCode === 0 ? "The game has ended. Reload the page to play again."
                       : "The game has ended after an error. Reload the page to try again.";
    document.title = "KW Shooter (ended)";
    Module.kwEnded = exitCode;
});
// clang-format on

void pageSize(int& width, int& height) {
    width = pageWidth();
    height = pageHeight();
}

void installFullscreenKey() { installFullscreenKeyJs(); }
void leaveFullscreen() { leaveFullscreenJs(); }
void showCanvasCursor(bool show) { showCanvasCursorJs(show ? 1 : 0); }
void showPageMessage(const char* caption, const char* text) { showPageMessageJs(caption, text); }
void showGameEnded(int exitCode) { showGameEndedJs(exitCode); }
bool takeFullscreenToggle() { return takeFullscreenToggleJs() != 0; }
bool canvasFullscreen() { return canvasFullscreenJs() != 0; }
bool askPage(const char* caption, const char* text) { return askPageJs(caption, text) != 0; }
