#include "win32_gamepads.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>

XInputGetStateFunction xinputGetState = nullptr;
LoadLibraryExFunction loadLibraryEx = LoadLibraryExW;

namespace {

struct ButtonRow {
    WORD bit;
    PadButton button;
};

// XInput's buttons for PadState's (XInput has no Guide button).
constexpr ButtonRow buttonTable[] = {
    {XINPUT_GAMEPAD_A,              padSouth},
    {XINPUT_GAMEPAD_B,              padEast},
    {XINPUT_GAMEPAD_X,              padWest},
    {XINPUT_GAMEPAD_Y,              padNorth},
    {XINPUT_GAMEPAD_BACK,           padBack},
    {XINPUT_GAMEPAD_START,          padStart},
    {XINPUT_GAMEPAD_LEFT_THUMB,     padLeftStick},
    {XINPUT_GAMEPAD_RIGHT_THUMB,    padRightStick},
    {XINPUT_GAMEPAD_LEFT_SHOULDER,  padLeftShoulder},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, padRightShoulder},
    {XINPUT_GAMEPAD_DPAD_UP,        padUp},
    {XINPUT_GAMEPAD_DPAD_DOWN,      padDown},
    {XINPUT_GAMEPAD_DPAD_LEFT,      padLeft},
    {XINPUT_GAMEPAD_DPAD_RIGHT,     padRight},
};

// Newest first: Windows 8 and later have 1_4, older ones 1_3 with DirectX, and
// every Windows since Vista 9_1_0.
const wchar_t* const xinputDlls[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};

bool loadTried = false;
bool slotConnected[XUSER_MAX_COUNT] = {};
int readsSinceEmptySlotsAsked = emptySlotPeriod;  // ask every slot at the first read

float unit(SHORT value) { return std::max(-1.0f, float(value) / 32767.0f); }

}  // namespace

HMODULE loadSystemDll(const wchar_t* name) {
    // Never from the program's folder or the current one, where another DLL of
    // that name could wait.
    HMODULE dll = loadLibraryEx(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dll || GetLastError() != ERROR_INVALID_PARAMETER) return dll;
    // A Windows 7 without its update KB2533623 knows no search flags: the
    // system folder's full path instead, and the DLL's own imports from there.
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    const std::size_t nameLength = std::wcslen(name);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
    path[length] = L'\\';
    std::wmemcpy(path + length + 1, name, nameLength + 1);
    return loadLibraryEx(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool loadXInput() {
    if (!loadTried && !xinputGetState) {
        for (const wchar_t* name : xinputDlls) {
            HMODULE dll = loadSystemDll(name);
            if (!dll) continue;
            auto query = reinterpret_cast<XInputGetStateFunction>(
                reinterpret_cast<void*>(GetProcAddress(dll, "XInputGetState")));
            if (query) {
                xinputGetState = query;
                break;
            }
            FreeLibrary(dll);
        }
    }
    loadTried = true;
    return xinputGetState != nullptr;
}

void forgetXInput() {
    loadTried = false;
    xinputGetState = nullptr;
}

PadState padStateOf(const XINPUT_GAMEPAD& g) {
    PadState p;
    for (const ButtonRow& row : buttonTable) p.buttons[row.button] = (g.wButtons & row.bit) != 0;
    p.stickX = unit(g.sThumbLX);
    p.stickY = -unit(g.sThumbLY);  // XInput's y grows upward
    p.leftTrigger = float(g.bLeftTrigger) / 255.0f;
    p.rightTrigger = float(g.bRightTrigger) / 255.0f;
    return p;
}

void readXInputPads(std::vector<PadState>& pads) {
    pads.clear();
    if (!xinputGetState) return;
    const bool askEmpty = ++readsSinceEmptySlotsAsked >= emptySlotPeriod;
    if (askEmpty) readsSinceEmptySlotsAsked = 0;
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
        if (!slotConnected[slot] && !askEmpty) continue;
        XINPUT_STATE state{};
        slotConnected[slot] = xinputGetState(slot, &state) == ERROR_SUCCESS;
        if (slotConnected[slot]) pads.push_back(padStateOf(state.Gamepad));
    }
}

void forgetXInputPads() {
    std::fill(std::begin(slotConnected), std::end(slotConnected), false);
    readsSinceEmptySlotsAsked = emptySlotPeriod;
}
