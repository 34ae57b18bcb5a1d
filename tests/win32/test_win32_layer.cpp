// The Win32 layer's window procedure under wine: what the game makes of each
// message it is sent (running or minimised), and which system commands it
// keeps from DefWindowProcA. Its close: the releases, in order, each run
// whatever failed before it. And its pads: XInput's state as the game's, read
// through the layer's seam from a scripted pad.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/game_window.h"
#include "shell/gamepad.h"
#include "shell/main_loop.h"
#include "shell/win32/win32_gamepads.h"
#include "shell/win32/win32_live_input.h"
#include "shell/win32/win32_message_box.h"
#include "shell/win32/win32_window_system.h"
#include "world/keys.h"
#include "shell/shell_state.h"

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
        ASSERT_TRUE(win32.prepare());  // the class "OpenGL"
        window = CreateWindowExA(0, "OpenGL", "Computer Graphics", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, HWND_MESSAGE,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr) << "CreateWindowExA failed: " << GetLastError();
        defaultedCommands.clear();
    }
    void TearDown() override {
        if (window) DestroyWindow(window);
        win32.closeWindow();  // no window of its own: the class alone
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

// The layer's own openWindow and closeWindow on stand-in calls: opening hands
// out handles that no system call made (a real window, device and context
// would need a display), and each release records itself and fails when the
// case asks it to.
std::vector<std::string> releases;
std::string failingRelease;
const HWND fakeWindow = reinterpret_cast<HWND>(0x7e57'0001);
const HDC fakeDevice = reinterpret_cast<HDC>(0x7e57'0002);
const HGLRC fakeContext = reinterpret_cast<HGLRC>(0x7e57'0003);
void* systemUnregister = nullptr;

// Records the release `name` (or that it was handed the wrong handles); true
// unless it is the one that fails.
BOOL released(const std::string& name, bool rightHandles) {
    releases.push_back(rightHandles ? name : name + " on the wrong handles");
    return name != failingRelease;
}

HWND WINAPI fakeCreateWindow(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID) {
    return fakeWindow;
}
HDC WINAPI fakeGetDC(HWND w) { return w == fakeWindow ? fakeDevice : nullptr; }
int WINAPI fakeChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR*) { return 1; }
BOOL WINAPI fakeSetPixelFormat(HDC, int, const PIXELFORMATDESCRIPTOR*) { return TRUE; }
HGLRC WINAPI fakeCreateContext(HDC d) { return d == fakeDevice ? fakeContext : nullptr; }
BOOL WINAPI fakeMakeCurrent(HDC d, HGLRC c) {
    if (c) return d == fakeDevice && c == fakeContext;  // opening
    return released("wglMakeCurrent(none)", d == nullptr);
}
BOOL WINAPI fakeShowWindow(HWND, int) { return FALSE; }
BOOL WINAPI fakeSetForegroundWindow(HWND) { return TRUE; }
HWND WINAPI fakeSetFocus(HWND) { return nullptr; }
BOOL WINAPI fakeDeleteContext(HGLRC c) { return released("wglDeleteContext", c == fakeContext); }
int WINAPI fakeReleaseDC(HWND w, HDC d) { return released("ReleaseDC", w == fakeWindow && d == fakeDevice); }
BOOL WINAPI fakeDestroyWindow(HWND w) { return released("DestroyWindow", w == fakeWindow); }
// The class is really unregistered too, so that the next prepare can register it again.
BOOL WINAPI fakeUnregisterClass(LPCSTR name, HINSTANCE instance) {
    const BOOL gone = reinterpret_cast<BOOL(WINAPI*)(LPCSTR, HINSTANCE)>(systemUnregister)(name, instance);
    return released("UnregisterClassA", gone && std::strcmp(name, "OpenGL") == 0);
}

struct Redirect {
    const char* dll;
    const char* function;
    void* replacement;
    void* system;
};

class Win32Close : public ::testing::Test {
protected:
    void SetUp() override {
        for (Redirect& r : redirects) {
            r.system = redirectImport(r.dll, r.function, r.replacement);
            ASSERT_NE(r.system, nullptr) << "this program imports no " << r.function;
            if (r.replacement == reinterpret_cast<void*>(fakeUnregisterClass)) systemUnregister = r.system;
        }
    }
    void TearDown() override {
        for (Redirect& r : redirects)
            if (r.system) redirectImport(r.dll, r.function, r.system);
        failingRelease.clear();
    }

    Redirect redirects[13] = {
        {"user32.dll", "CreateWindowExA", reinterpret_cast<void*>(fakeCreateWindow), nullptr},
        {"user32.dll", "GetDC", reinterpret_cast<void*>(fakeGetDC), nullptr},
        {"gdi32.dll", "ChoosePixelFormat", reinterpret_cast<void*>(fakeChoosePixelFormat), nullptr},
        {"gdi32.dll", "SetPixelFormat", reinterpret_cast<void*>(fakeSetPixelFormat), nullptr},
        {"opengl32.dll", "wglCreateContext", reinterpret_cast<void*>(fakeCreateContext), nullptr},
        {"opengl32.dll", "wglMakeCurrent", reinterpret_cast<void*>(fakeMakeCurrent), nullptr},
        {"user32.dll", "ShowWindow", reinterpret_cast<void*>(fakeShowWindow), nullptr},
        {"user32.dll", "SetForegroundWindow", reinterpret_cast<void*>(fakeSetForegroundWindow), nullptr},
        {"user32.dll", "SetFocus", reinterpret_cast<void*>(fakeSetFocus), nullptr},
        {"opengl32.dll", "wglDeleteContext", reinterpret_cast<void*>(fakeDeleteContext), nullptr},
        {"user32.dll", "ReleaseDC", reinterpret_cast<void*>(fakeReleaseDC), nullptr},
        {"user32.dll", "DestroyWindow", reinterpret_cast<void*>(fakeDestroyWindow), nullptr},
        {"user32.dll", "UnregisterClassA", reinterpret_cast<void*>(fakeUnregisterClass), nullptr},
    };
};

// After a window that opened: the releases in their order, each run whichever
// one failed (none, or each in turn), and only the failed one reported.
TEST_F(Win32Close, EveryReleaseRunsInOrderAndOnlyTheFailedOneIsReported) {
    struct Case {
        const char* failing;  // "" for none
        bool ReleaseFailures::*flag;
    };
    const Case cases[] = {
        {"", nullptr},
        {"wglMakeCurrent(none)", &ReleaseFailures::releaseCurrent},
        {"wglDeleteContext", &ReleaseFailures::deleteContext},
        {"ReleaseDC", &ReleaseFailures::releaseDevice},
        {"DestroyWindow", &ReleaseFailures::destroyWindow},
        {"UnregisterClassA", &ReleaseFailures::windowClass},
    };
    const std::vector<std::string> order = {"wglMakeCurrent(none)", "wglDeleteContext", "ReleaseDC", "DestroyWindow",
                                            "UnregisterClassA"};
    const std::pair<const char*, bool ReleaseFailures::*> flags[] = {
        {"releaseCurrent", &ReleaseFailures::releaseCurrent}, {"deleteContext", &ReleaseFailures::deleteContext},
        {"releaseDevice", &ReleaseFailures::releaseDevice},   {"destroyWindow", &ReleaseFailures::destroyWindow},
        {"windowClass", &ReleaseFailures::windowClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.failing ? c.failing : "none fails");
        Win32WindowSystem win32;
        ASSERT_TRUE(win32.prepare());
        ASSERT_EQ(win32.openWindow("KW Shooter", 640, 480, WindowStyle::windowed), OpenFailure::none);
        releases.clear();
        failingRelease = c.failing;
        const ReleaseFailures failed = win32.closeWindow();
        EXPECT_EQ(releases, order);
        for (const auto& [name, flag] : flags) EXPECT_EQ(failed.*flag, flag == c.flag) << name;
    }
}

// Whether the layer's live record holds the key now.
bool liveHeld(int virtualKey) { return Win32LiveInput().keysHeld()[std::size_t(virtualKey)]; }

// Four scripted XInput slots, as the layer's seam asks them.
struct ScriptedSlots {
    bool connected[XUSER_MAX_COUNT] = {};
    XINPUT_GAMEPAD pad[XUSER_MAX_COUNT] = {};
    int asked[XUSER_MAX_COUNT] = {};
};
ScriptedSlots slots;

DWORD WINAPI scriptedGetState(DWORD user, XINPUT_STATE* state) {
    if (user >= XUSER_MAX_COUNT) return ERROR_BAD_ARGUMENTS;
    ++slots.asked[user];
    if (!slots.connected[user]) return ERROR_DEVICE_NOT_CONNECTED;
    state->dwPacketNumber = 1;
    state->Gamepad = slots.pad[user];
    return ERROR_SUCCESS;
}

class Win32Pads : public Win32Layer {
protected:
    void SetUp() override {
        Win32Layer::SetUp();
        slots = ScriptedSlots{};
        xinputGetState = scriptedGetState;
        forgetXInputPads();
    }
    void TearDown() override {
        xinputGetState = nullptr;
        forgetXInputPads();
        gamepads.update({}, [](int) { return false; });
        Win32Layer::TearDown();
    }
    // One round of messages, as the loop drains them before a frame; the key
    // events that came with it.
    std::vector<WindowEvent> drain() {
        std::vector<WindowEvent> keys;
        WindowEvent e;
        while (win32.pollEvent(e))
            if (e.kind == WindowEvent::keyDown || e.kind == WindowEvent::keyUp) keys.push_back(e);
        return keys;
    }
};

// Each of XInput's buttons, its stick (whose y grows upward) and its triggers,
// in the layout of every layer's pads.
TEST_F(Win32Pads, XInputsStateIsThePadsLayout) {
    struct Case { WORD bit; PadButton button; };
    const Case cases[] = {
        {XINPUT_GAMEPAD_A, padSouth},           {XINPUT_GAMEPAD_B, padEast},
        {XINPUT_GAMEPAD_X, padWest},            {XINPUT_GAMEPAD_Y, padNorth},
        {XINPUT_GAMEPAD_BACK, padBack},         {XINPUT_GAMEPAD_START, padStart},
        {XINPUT_GAMEPAD_LEFT_THUMB, padLeftStick}, {XINPUT_GAMEPAD_RIGHT_THUMB, padRightStick},
        {XINPUT_GAMEPAD_LEFT_SHOULDER, padLeftShoulder}, {XINPUT_GAMEPAD_RIGHT_SHOULDER, padRightShoulder},
        {XINPUT_GAMEPAD_DPAD_UP, padUp},        {XINPUT_GAMEPAD_DPAD_DOWN, padDown},
        {XINPUT_GAMEPAD_DPAD_LEFT, padLeft},    {XINPUT_GAMEPAD_DPAD_RIGHT, padRight},
    };
    for (const Case& c : cases) {
        XINPUT_GAMEPAD g{};
        g.wButtons = c.bit;
        const PadState p = padStateOf(g);
        for (int b = 0; b < padButtonCount; ++b) EXPECT_EQ(p.buttons[b], b == c.button) << std::hex << c.bit;
    }
    XINPUT_GAMEPAD g{};
    g.sThumbLX = 32767;
    g.sThumbLY = -32768;  // down
    g.bLeftTrigger = 0;
    g.bRightTrigger = 255;
    PadState p = padStateOf(g);
    EXPECT_EQ(p.stickX, 1.0f);
    EXPECT_EQ(p.stickY, 1.0f);
    EXPECT_EQ(p.leftTrigger, 0.0f);
    EXPECT_EQ(p.rightTrigger, 1.0f);
    g.sThumbLX = -32768;
    g.sThumbLY = 32767;  // up
    p = padStateOf(g);
    EXPECT_EQ(p.stickX, -1.0f);
    EXPECT_EQ(p.stickY, -1.0f);
}

// Through the layer's rounds of messages: the keys a pad holds go into the live record
// beside the keyboard's, Back+Start comes as Escape, and a pad pulled out
// leaves nothing held. An empty slot is asked only now and then.
TEST_F(Win32Pads, APadHoldsTheGameKeysAndSendsTheShellKeys) {
    drain();
    EXPECT_EQ(gamepads.attached(), 0u);
    slots.connected[2] = true;
    slots.pad[2].wButtons = XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_A;
    int rounds = 0;
    for (; rounds < emptySlotPeriod && gamepads.attached() == 0; ++rounds) drain();
    EXPECT_EQ(gamepads.attached(), 1u) << "a pad plugged in was not taken within " << emptySlotPeriod << " rounds";
    EXPECT_GT(rounds, 1) << "an empty slot was asked at every round";
    EXPECT_TRUE(liveHeld(vkRight));
    EXPECT_TRUE(liveHeld(vkSpace));
    EXPECT_FALSE(liveHeld(vkLeft));

    slots.pad[2].wButtons = XINPUT_GAMEPAD_BACK | XINPUT_GAMEPAD_START;
    std::vector<WindowEvent> keys = drain();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].kind, WindowEvent::keyDown);
    EXPECT_EQ(keys[0].key, vkEscape);

    // A pad's slot is asked every round: pulled out, nothing is held at once.
    const int asked = slots.asked[2];
    slots.pad[2].wButtons = XINPUT_GAMEPAD_DPAD_LEFT;
    drain();
    EXPECT_TRUE(liveHeld(vkLeft));
    EXPECT_EQ(slots.asked[2], asked + 1);
    slots.connected[2] = false;
    keys = drain();
    EXPECT_EQ(gamepads.attached(), 0u);
    EXPECT_FALSE(liveHeld(vkLeft));
    EXPECT_TRUE(keys.empty() || (keys.size() == 1 && keys[0].kind == WindowEvent::keyUp));
}

// With no XInput on the system the game has no pads, and its rounds of
// messages are the keyboard's alone.
TEST_F(Win32Pads, WithoutXInputThereAreNoPads) {
    xinputGetState = nullptr;
    slots.connected[0] = true;
    slots.pad[0].wButtons = XINPUT_GAMEPAD_DPAD_RIGHT;
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(gamepads.attached(), 0u);
    EXPECT_FALSE(liveHeld(vkRight));
    EXPECT_EQ(slots.asked[0], 0);
}

// The system's XInput, loaded from the system folder; under an environment with
// every XInput DLL taken away (KW_NO_XINPUT), none, and the game plays on.
TEST(Win32XInput, TheSystemsXInputLoadsWhereThereIsOne) {
    const bool none = std::getenv("KW_NO_XINPUT") != nullptr;
    xinputGetState = nullptr;
    EXPECT_EQ(loadXInput(), !none);
    EXPECT_EQ(xinputGetState != nullptr, !none);
    std::vector<PadState> pads;
    readXInputPads(pads);
    EXPECT_TRUE(pads.empty()) << "a pad under wine, with none plugged in";
    forgetXInput();
}

// The loads that the layer asked for, through its seam; those with the search
// flag fail with `flaggedError` (0: passed on to the system, as they are).
struct LoadCall {
    std::wstring name;
    DWORD flags;
};
std::vector<LoadCall> loadCalls;
DWORD flaggedError = 0;

HMODULE WINAPI recordedLoad(LPCWSTR name, HANDLE reserved, DWORD flags) {
    loadCalls.push_back({name, flags});
    if (flaggedError != 0 && (flags & LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        SetLastError(flaggedError);
        return nullptr;
    }
    return LoadLibraryExW(name, reserved, flags);
}

std::wstring inSystemFolder(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, n) + L"\\" + name;
}

struct SystemDllCase {
    const char* system;
    DWORD flaggedError;         // how the load with the search flag fails (0: it does not)
    bool triesFullPath;         // then asked again by its full path in the system folder
};

// The system's XInput DLL, through each way the load with the search flag can go.
constexpr SystemDllCase systemDllCases[] = {
    {"Windows 8 and later, or 7 with KB2533623", 0, false},
    {"Windows 7 without KB2533623: the flag is unknown", ERROR_INVALID_PARAMETER, true},
    {"a Windows without that DLL", ERROR_MOD_NOT_FOUND, false},
};

class Win32XInputLoad : public ::testing::Test {
protected:
    void SetUp() override {
        loadCalls.clear();
        loadLibraryEx = recordedLoad;
    }
    void TearDown() override {
        loadLibraryEx = LoadLibraryExW;
        flaggedError = 0;
        forgetXInput();
    }
};

TEST_F(Win32XInputLoad, FromTheSystemFolderEitherWay) {
    const bool none = std::getenv("KW_NO_XINPUT") != nullptr;
    for (const SystemDllCase& c : systemDllCases) {
        SCOPED_TRACE(c.system);
        loadCalls.clear();
        flaggedError = c.flaggedError;
        HMODULE dll = loadSystemDll(L"xinput1_4.dll");
        ASSERT_GE(loadCalls.size(), 1u);
        EXPECT_EQ(loadCalls[0].name, L"xinput1_4.dll");
        EXPECT_EQ(loadCalls[0].flags, DWORD(LOAD_LIBRARY_SEARCH_SYSTEM32));
        ASSERT_EQ(loadCalls.size(), c.triesFullPath ? 2u : 1u);
        if (c.triesFullPath) {
            EXPECT_EQ(loadCalls[1].name, inSystemFolder(L"xinput1_4.dll"));
            EXPECT_EQ(loadCalls[1].flags, DWORD(LOAD_WITH_ALTERED_SEARCH_PATH));
        }
        const bool loads = !none && c.flaggedError != ERROR_MOD_NOT_FOUND;
        EXPECT_EQ(dll != nullptr, loads);
        if (dll) {
            EXPECT_NE(GetProcAddress(dll, "XInputGetState"), nullptr);
            FreeLibrary(dll);
        }
    }
}

// On a Windows 7 without the update the game still finds its pads: every DLL
// asked for by its full path, the newest first, up to the first that loads.
TEST_F(Win32XInputLoad, OnWindows7WithoutTheUpdateThePadsStillLoad) {
    const bool none = std::getenv("KW_NO_XINPUT") != nullptr;
    flaggedError = ERROR_INVALID_PARAMETER;
    EXPECT_EQ(loadXInput(), !none);
    EXPECT_EQ(xinputGetState != nullptr, !none);
    std::vector<std::wstring> fullPaths;
    for (const LoadCall& call : loadCalls)
        if (!(call.flags & LOAD_LIBRARY_SEARCH_SYSTEM32)) fullPaths.push_back(call.name);
    const std::vector<std::wstring> expected =
        none ? std::vector<std::wstring>{inSystemFolder(L"xinput1_4.dll"), inSystemFolder(L"xinput1_3.dll"),
                                         inSystemFolder(L"xinput9_1_0.dll")}
             : std::vector<std::wstring>{inSystemFolder(L"xinput1_4.dll")};
    EXPECT_EQ(fullPaths, expected);
    EXPECT_EQ(loadCalls.size(), 2 * expected.size());
}

// A box's words reach Windows as UTF-16: every character of the UTF-8 text,
// one beyond the 16 bits as its two surrogates, and nothing more.
TEST(Win32MessageBox, TakesUTF8AsWindowsUTF16) {
    struct Case { const char* text; std::wstring wide; };
    const Case cases[] = {
        {"", L""},
        {"KW Shooter", L"KW Shooter"},
        {"Program Will Now Close.\n\nkwshooter.exe", L"Program Will Now Close.\n\nkwshooter.exe"},
        {"caf\xc3\xa9.replay", std::wstring{L'c', L'a', L'f', wchar_t(0xe9), L'.', L'r', L'e', L'p', L'l', L'a', L'y'}},
        {"\xe2\x80\x94", std::wstring{wchar_t(0x2014)}},
        {"\xf0\x9f\x91\xbb!", std::wstring{wchar_t(0xd83d), wchar_t(0xdc7b), L'!'}},
    };
    for (const Case& c : cases) EXPECT_EQ(win32Wide(c.text), c.wide) << c.text;
}

}  // namespace
