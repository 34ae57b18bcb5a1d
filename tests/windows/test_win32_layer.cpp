// The Win32 layer's window procedure under wine: what the game makes of each
// message it is sent (running or minimised).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "shell/game_window.h"
#include "shell/main_loop.h"
#include "shell/win32/win32_window_system.h"

namespace {

// A window of the game's class, sent messages straight to its procedure: a
// message-only one, which wine makes without a display.
class Win32Layer : public ::testing::Test {
protected:
    void SetUp() override {
        windowSystem = &win32;
        ASSERT_TRUE(win32.registerClass());
        window = CreateWindowExA(0, "OpenGL", "Computer Graphics", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, HWND_MESSAGE,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr) << "CreateWindowExA failed: " << GetLastError();
    }
    void TearDown() override {
        if (window) DestroyWindow(window);
        win32.unregisterClass();
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        windowActive = true;
        windowSystem = nullptr;
    }

    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        return SendMessageA(window, message, wParam, lParam);
    }

    Win32WindowSystem win32;
    HWND window = nullptr;
};

// How a message leaves the game: the minimised state that it reports, or none.
enum class Reports { running, minimised, nothing };

struct StateMessage {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    Reports reports;
};

const StateMessage stateMessages[] = {
    // WM_ACTIVATE: the high word is the minimised flag; the low word (active,
    // clicked active, inactive) is whether the window has the focus, which
    // leaves a game behind another window running.
    {"deactivated", WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0, Reports::running},
    {"activated", WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, Reports::running},
    {"activated by a click", WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0, Reports::running},
    {"deactivated as it is minimised", WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, Reports::minimised},
    {"activated while still minimised", WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0, Reports::minimised},
    {"clicked while still minimised", WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, Reports::minimised},
    // WM_SIZE: the window's own new state; the last two are about other windows.
    {"minimised", WM_SIZE, SIZE_MINIMIZED, 0, Reports::minimised},
    {"restored", WM_SIZE, SIZE_RESTORED, MAKELPARAM(1536, 864), Reports::running},
    {"maximised", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1920, 1040), Reports::running},
    {"another window maximised", WM_SIZE, SIZE_MAXHIDE, MAKELPARAM(1536, 864), Reports::nothing},
    {"another window restored", WM_SIZE, SIZE_MAXSHOW, MAKELPARAM(1536, 864), Reports::nothing},
};

TEST_F(Win32Layer, EachMessageSetsTheMinimisedStateItReportsWhateverItWasBefore) {
    for (const StateMessage& m : stateMessages) {
        for (const bool before : {true, false}) {
            windowActive = before;
            EXPECT_EQ(send(m.message, m.wParam, m.lParam), 0) << m.what;
            const bool expected = m.reports == Reports::nothing ? before : m.reports == Reports::running;
            EXPECT_EQ(windowActive, expected) << m.what << ", from " << (before ? "running" : "minimised");
        }
    }
}

// The orders in which the two reports come: where both report, the state after
// the last one is the window's, in either order.
struct Sequence {
    const char* what;
    std::vector<std::pair<UINT, WPARAM>> messages;
    bool running;
};

TEST_F(Win32Layer, TheTwoReportsAgreeInEitherOrder) {
    const Sequence sequences[] = {
        {"minimised, size first", {{WM_SIZE, SIZE_MINIMIZED}, {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1)}}, false},
        {"minimised, activation first", {{WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1)}, {WM_SIZE, SIZE_MINIMIZED}}, false},
        // wine: the focus goes first, reported as not minimised, then the iconify.
        {"minimised by wine", {{WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0)}, {WM_SIZE, SIZE_MINIMIZED}}, false},
        // Restored by Alt+Tab or a click: activated while still minimised, then restored.
        {"restored",
         {{WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1)}, {WM_SIZE, SIZE_RESTORED}, {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0)}},
         true},
        {"restored, no second activation", {{WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1)}, {WM_SIZE, SIZE_RESTORED}}, true},
        {"another window takes the focus", {{WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0)}}, true},
        {"minimised, then another window maximised",
         {{WM_SIZE, SIZE_MINIMIZED}, {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1)}, {WM_SIZE, SIZE_MAXHIDE}}, false},
    };
    for (const Sequence& s : sequences) {
        windowActive = !s.running;
        for (const auto& [message, wParam] : s.messages) send(message, wParam);
        EXPECT_EQ(windowActive, s.running) << s.what;
    }
}

}  // namespace
