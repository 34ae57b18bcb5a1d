// The Win32 layer's window procedure under wine: what the game makes of each
// message it is sent (running or minimised), and which system commands it
// keeps from DefWindowProcA.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/game_window.h"
#include "shell/main_loop.h"
#include "shell/win32/win32_window_system.h"

namespace {

using WindowProcedure = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

// The system commands that reached DefWindowProcA. The layer calls it through
// this program's import table, whose entry the tests point here; the commands
// go no further, so that none of them acts on the test's window.
std::vector<WPARAM> defaultedCommands;
WindowProcedure systemDefault = nullptr;

LRESULT WINAPI recordingDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND) {
        defaultedCommands.push_back(wParam);
        return 0;
    }
    return systemDefault(window, message, wParam, lParam);
}

// Points this program's import of FUNCTION from DLL at `replacement`; returns
// what it pointed at before, or null when there is no such import.
void* redirectImport(const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD protection = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
            void* before = reinterpret_cast<void*>(slot->u1.Function);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            return before;
        }
    }
    return nullptr;
}

// A window of the game's class, sent messages straight to its procedure: a
// message-only one, which wine makes without a display.
class Win32Layer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        systemDefault = reinterpret_cast<WindowProcedure>(
            redirectImport("user32.dll", "DefWindowProcA", reinterpret_cast<void*>(recordingDefault)));
    }
    static void TearDownTestSuite() {
        if (systemDefault) redirectImport("user32.dll", "DefWindowProcA", reinterpret_cast<void*>(systemDefault));
    }

    void SetUp() override {
        ASSERT_NE(systemDefault, nullptr) << "this program imports no DefWindowProcA";
        windowSystem = &win32;
        ASSERT_TRUE(win32.registerClass());
        window = CreateWindowExA(0, "OpenGL", "Computer Graphics", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, HWND_MESSAGE,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr) << "CreateWindowExA failed: " << GetLastError();
        defaultedCommands.clear();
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

// Screen saver and monitor power-down are refused while the game runs, with the
// system's four low bits set or not; other commands take their usual course.
TEST_F(Win32Layer, ScreenSaverAndMonitorPowerAreRefusedOtherCommandsAreNot) {
    struct Command {
        const char* what;
        WPARAM wParam;
        LPARAM lParam;
        bool refused;
    };
    const Command commands[] = {
        {"screen saver", SC_SCREENSAVE, 0, true},
        {"screen saver, low bits set", SC_SCREENSAVE | 0x2, 0, true},
        {"monitor off", SC_MONITORPOWER, 2, true},
        {"monitor low power", SC_MONITORPOWER, 1, true},
        {"monitor off, low bits set", SC_MONITORPOWER | 0x3, 2, true},
        {"minimise", SC_MINIMIZE, 0, false},
        {"restore", SC_RESTORE, 0, false},
        {"close", SC_CLOSE, 0, false},
        {"window menu by key", SC_KEYMENU, ' ', false},
        {"move by the caption", SC_MOVE | HTCAPTION, 0, false},
    };
    for (const Command& c : commands) {
        defaultedCommands.clear();
        EXPECT_EQ(send(WM_SYSCOMMAND, c.wParam, c.lParam), 0) << c.what;
        if (c.refused) {
            EXPECT_TRUE(defaultedCommands.empty()) << c.what << " went on to DefWindowProcA";
        } else {
            EXPECT_EQ(defaultedCommands, std::vector<WPARAM>{c.wParam}) << c.what << " was kept from DefWindowProcA";
        }
    }
}

}  // namespace
