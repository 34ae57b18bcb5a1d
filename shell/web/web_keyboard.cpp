#include "web_keyboard.h"

#include <emscripten/html5.h>

#include <cstring>
#include <string>
#include <vector>

#include "world/keys.h"

namespace {

struct KeyRow {
    const char* code;  // KeyboardEvent.code: the key's place
    int virtualKey;
    bool held;    // the world reads it held; the shell's keys come only as events
    bool locked;  // the page locks it for the game in fullscreen
};

// The keys the game and the shell know.
constexpr KeyRow keyTable[] = {
    {"ArrowUp",      vkUp,      true,  true},
    {"ArrowDown",    vkDown,    true,  true},
    {"ArrowLeft",    vkLeft,    true,  true},
    {"ArrowRight",   vkRight,   true,  true},
    {"KeyW",         vkW,       true,  true},
    {"KeyA",         vkA,       true,  true},
    {"KeyS",         vkS,       true,  true},
    {"KeyD",         vkD,       true,  true},
    {"ControlLeft",  vkControl, true,  true},
    {"ControlRight", vkControl, true,  true},
    {"Space",        vkSpace,   true,  true},
    {"Escape",       vkEscape,  false, false},
    {"F1",           vkF1,      false, true},
};
constexpr int rowCount = int(sizeof keyTable / sizeof keyTable[0]);

bool rowDown[rowCount] = {};  // each place, down or up
std::vector<WindowEvent> queue;
std::size_t queueNext = 0;

void push(WindowEvent event) {
    if (queueNext == queue.size()) {
        queue.clear();
        queueNext = 0;
    }
    queue.push_back(event);
}

int rowOf(const char* code) {
    for (int i = 0; i < rowCount; ++i)
        if (std::strcmp(keyTable[i].code, code) == 0) return i;
    return -1;
}

// A key down (each repeat too) or up. Alt combinations are the desktop's.
// The game's keys do nothing else on the page (no scrolling, no browser
// shortcut on Ctrl+W); other keys keep their actions.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const int row = rowOf(e->code);
    if (row < 0) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    rowDown[row] = down;
    WindowEvent event;
    event.key = keyTable[row].virtualKey;
    event.kind = e->altKey ? WindowEvent::systemKey : down ? WindowEvent::keyDown : WindowEvent::keyUp;
    push(event);
    return EM_TRUE;
}

// The page has lost the keyboard: no key-up will come for the keys held.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    for (int i = 0; i < rowCount; ++i) {
        if (!rowDown[i]) continue;
        rowDown[i] = false;
        push(WindowEvent{WindowEvent::keyUp, keyTable[i].virtualKey});
    }
    return EM_FALSE;
}

}  // namespace

void installKeyboard() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
}

bool nextKeyEvent(WindowEvent& event) {
    if (queueNext == queue.size()) return false;
    event = queue[queueNext++];
    return true;
}

void dropKeyEvents() {
    queue.clear();
    queueNext = 0;
}

VirtualKeys keyboardKeysHeld() {
    VirtualKeys held;
    for (int i = 0; i < rowCount; ++i)
        if (rowDown[i] && keyTable[i].held) held.set(std::size_t(keyTable[i].virtualKey));
    return held;
}

bool keyboardHolds(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256 && keyboardKeysHeld()[std::size_t(virtualKey)];
}

const char* lockedKeyCodes() {
    static std::string codes;
    if (codes.empty())
        for (const KeyRow& row : keyTable)
            if (row.locked) codes += std::string(codes.empty() ? "" : " ") + row.code;
    return codes.c_str();
}
