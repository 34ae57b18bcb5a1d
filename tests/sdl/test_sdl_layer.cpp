// The SDL layer itself, on a real SDL under a private Xvfb: how SDL's events
// become the window procedure's, which key states count as the game's keys, and
// the counter.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "render/render.h"
#include "shell/game_window.h"
#include "shell/gamepad.h"
#include "shell/main_loop.h"
#include "shell/sdl/sdl_input.h"
#include "shell/sdl/sdl_window_system.h"
#include "virtual_pad.h"
#include "world/keys.h"
#include "shell/shell_state.h"

namespace {

class SdlLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        initialised = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        ASSERT_TRUE(initialised) << sdlError();
        windowSystem = &sdl;
        shell.project = setProjection;
        ASSERT_EQ(sdl.openWindow("Computer Graphics", 320, 240, WindowStyle::windowed), OpenFailure::none)
            << sdlError();
        window = sdl.window();
        id = SDL_GetWindowID(window);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        if (window) sdl.closeWindow();
        windowSystem = nullptr;
        shell.project = nullptr;
    }

    // What pollEvent makes of one SDL event pushed onto an empty queue.
    WindowEvent translate(SDL_Event e) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EXPECT_EQ(SDL_PushEvent(&e), 1) << sdlError();
        WindowEvent out;
        EXPECT_TRUE(sdl.pollEvent(out));
        return out;
    }
    static SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event windowEvent(Uint32 windowId, SDL_WindowEventID what, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = Uint8(what);
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }

    static bool initialised;
    SdlWindowSystem sdl;
    SDL_Window* window = nullptr;
    Uint32 id = 0;
};

bool SdlLayer::initialised = false;

}  // namespace

// The game's keys by what they type, both Ctrl keys as one; Ctrl or Shift held
// changes nothing, while Alt combinations and F10 belong to the desktop.
TEST_F(SdlLayer, KeyEventsBecomeTheGamesKeysOrSystemKeys) {
    struct Case { SDL_Keycode key; Uint16 mod; WindowEvent::Kind kind; int code; const char* what; };
    const Case cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, WindowEvent::keyDown, vkEscape, "Escape"},
        {SDLK_F1, KMOD_NONE, WindowEvent::keyDown, vkF1, "F1"},
        {SDLK_ESCAPE, KMOD_LCTRL, WindowEvent::keyDown, vkEscape, "Escape while firing"},
        {SDLK_F1, KMOD_RCTRL | KMOD_LSHIFT, WindowEvent::keyDown, vkF1, "F1 with Ctrl and Shift"},
        {SDLK_ESCAPE, KMOD_LALT, WindowEvent::systemKey, vkEscape, "Alt+Escape"},
        {SDLK_F1, KMOD_RALT, WindowEvent::systemKey, vkF1, "right Alt+F1"},
        {SDLK_F10, KMOD_NONE, WindowEvent::systemKey, -1, "F10"},
        {SDLK_UP, KMOD_NONE, WindowEvent::keyDown, vkUp, "Up"},
        {SDLK_DOWN, KMOD_NONE, WindowEvent::keyDown, vkDown, "Down"},
        {SDLK_LEFT, KMOD_NONE, WindowEvent::keyDown, vkLeft, "Left"},
        {SDLK_RIGHT, KMOD_NONE, WindowEvent::keyDown, vkRight, "Right"},
        {SDLK_w, KMOD_NONE, WindowEvent::keyDown, vkW, "W"},
        {SDLK_a, KMOD_NONE, WindowEvent::keyDown, vkA, "A"},
        {SDLK_s, KMOD_NONE, WindowEvent::keyDown, vkS, "S"},
        {SDLK_d, KMOD_NONE, WindowEvent::keyDown, vkD, "D"},
        {SDLK_LCTRL, KMOD_LCTRL, WindowEvent::keyDown, vkControl, "left Ctrl"},
        {SDLK_RCTRL, KMOD_RCTRL, WindowEvent::keyDown, vkControl, "right Ctrl"},
        {SDLK_SPACE, KMOD_NONE, WindowEvent::keyDown, vkSpace, "Space"},
        {SDLK_q, KMOD_NONE, WindowEvent::keyDown, -1, "a key the game has no use for"},
    };
    for (const Case& c : cases) {
        WindowEvent down = translate(keyEvent(SDL_KEYDOWN, c.key, c.mod));
        EXPECT_EQ(down.kind, c.kind) << c.what;
        EXPECT_EQ(down.key, c.code) << c.what;
        WindowEvent up = translate(keyEvent(SDL_KEYUP, c.key, c.mod));
        EXPECT_EQ(up.kind, c.kind == WindowEvent::keyDown ? WindowEvent::keyUp : c.kind) << c.what << " released";
        EXPECT_EQ(up.key, c.code) << c.what << " released";
    }
}

// The window's own events; the same events for another window (one that a
// display-mode toggle has destroyed) count for nothing.
TEST_F(SdlLayer, WindowEventsCountOnlyForTheCurrentWindow) {
    struct Case { SDL_WindowEventID what; WindowEvent::Kind kind; };
    const Case cases[] = {
        {SDL_WINDOWEVENT_MINIMIZED, WindowEvent::minimised},   {SDL_WINDOWEVENT_RESTORED, WindowEvent::restored},
        {SDL_WINDOWEVENT_MAXIMIZED, WindowEvent::restored},    {SDL_WINDOWEVENT_CLOSE, WindowEvent::closeRequest},
        {SDL_WINDOWEVENT_SIZE_CHANGED, WindowEvent::resized}, {SDL_WINDOWEVENT_FOCUS_LOST, WindowEvent::other},
    };
    for (const Case& c : cases) {
        const WindowEvent own = translate(windowEvent(id, c.what, 640, 480));
        EXPECT_EQ(own.kind, c.kind) << int(c.what);
        if (c.kind == WindowEvent::resized) {
            EXPECT_EQ(own.width, 640);
            EXPECT_EQ(own.height, 480);
        }
        EXPECT_EQ(translate(windowEvent(id + 1000, c.what, 640, 480)).kind, WindowEvent::other) << int(c.what);
    }
    // After the window is destroyed, its id is stale too.
    sdl.closeWindow();
    window = nullptr;
    EXPECT_EQ(translate(windowEvent(id, SDL_WINDOWEVENT_MINIMIZED)).kind, WindowEvent::other);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(translate(quit).kind, WindowEvent::quit);
}

// Through the window procedure: a new size reaches the projection, minimising
// and restoring set the active flag, and a close request is one quit.
TEST_F(SdlLayer, TheWindowProcedureActsOnTranslatedEvents) {
    // The window's context is current since it opened.
    handleWindowMessage(translate(windowEvent(id, SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200)));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 200);

    windowActive = true;
    handleWindowMessage(translate(windowEvent(id, SDL_WINDOWEVENT_MINIMIZED)));
    EXPECT_FALSE(windowActive);
    handleWindowMessage(translate(windowEvent(id, SDL_WINDOWEVENT_RESTORED)));
    EXPECT_TRUE(windowActive);

    // The quit comes with the very next poll, before another frame could run.
    handleWindowMessage(translate(windowEvent(id, SDL_WINDOWEVENT_CLOSE)));
    WindowEvent e;
    ASSERT_TRUE(sdl.pollEvent(e));
    EXPECT_EQ(e.kind, WindowEvent::quit);
    EXPECT_FALSE(sdl.pollEvent(e) || sdl.pollEvent(e)) << "more than one event after one close request";
}

// The world's keys from a keyboard state: either Ctrl fires, and W A S D are
// the keys that type those letters.
TEST_F(SdlLayer, EitherCtrlAndTheLetterKeysCountAsHeld) {
    struct Case { SDL_Scancode held; int virtualKey; };
    const Case cases[] = {
        {SDL_SCANCODE_LCTRL, vkControl}, {SDL_SCANCODE_RCTRL, vkControl}, {SDL_SCANCODE_SPACE, vkSpace},
        {SDL_SCANCODE_LEFT, vkLeft},     {SDL_SCANCODE_RIGHT, vkRight},   {SDL_SCANCODE_UP, vkUp},
        {SDL_SCANCODE_DOWN, vkDown},     {SDL_SCANCODE_W, vkW},           {SDL_SCANCODE_A, vkA},
        {SDL_SCANCODE_S, vkS},           {SDL_SCANCODE_D, vkD},
    };
    const int gameKeys[] = {vkControl, vkSpace, vkLeft, vkRight, vkUp, vkDown, vkW, vkA, vkS, vkD};
    for (const Case& c : cases) {
        Uint8 state[SDL_NUM_SCANCODES] = {};
        state[c.held] = 1;
        for (int k : gameKeys)
            EXPECT_EQ(sdlKeyHeld(state, k), k == c.virtualKey) << SDL_GetScancodeName(c.held) << " held, key " << k;
    }
    Uint8 none[SDL_NUM_SCANCODES] = {};
    none[SDL_SCANCODE_LALT] = none[SDL_SCANCODE_Q] = 1;
    for (int k : gameKeys) EXPECT_FALSE(sdlKeyHeld(none, k)) << k;
}

// The real counter: a fixed positive frequency, and readings that advance with
// real time.
TEST_F(SdlLayer, TheCounterTicksAtItsFrequency) {
    SdlLiveInput live;
    const std::int64_t frequency = live.counterFrequency();
    EXPECT_GT(frequency, 1000);
    const std::int64_t before = live.counter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::int64_t after = live.counter();
    EXPECT_GE(after - before, frequency / 50);       // at least the 20 ms slept
    EXPECT_LT(after - before, frequency * 2);        // and not seconds
}

namespace {

// A pad plugged in (virtual_pad.h) and driven by the test.
class VirtualPad {
public:
    VirtualPad() {
        index_ = attachVirtualPad("Test pad");
        if (index_ >= 0) stick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { unplug(); }
    bool ok() const { return stick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(stick_, b, down); }
    void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(stick_, a, value); }
    void unplug() {
        if (!stick_) return;
        SDL_JoystickClose(stick_);
        SDL_JoystickDetachVirtual(index_);
        stick_ = nullptr;
    }

private:
    int index_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

}  // namespace

class SdlPads : public SdlLayer {
protected:
    void SetUp() override {
        SdlLayer::SetUp();
        // The test's window need not have the focus (no window manager gives
        // it), where SDL would hold back a pad's input (the game's own has it).
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << sdlError();
    }
    void TearDown() override {
        sdl.closePads();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SdlLayer::TearDown();
    }
    // One round of events, as the loop drains them before a frame; the key
    // events that came with it.
    std::vector<WindowEvent> drain() {
        std::vector<WindowEvent> keys;
        WindowEvent e;
        while (sdl.pollEvent(e))
            if (e.kind == WindowEvent::keyDown || e.kind == WindowEvent::keyUp) keys.push_back(e);
        return keys;
    }
    static std::vector<int> gameKeysHeld() {
        std::vector<int> held;
        const VirtualKeys record = SdlLiveInput().keysHeld();
        for (int k : {vkUp, vkDown, vkLeft, vkRight, vkSpace, vkControl})
            if (record[std::size_t(k)]) held.push_back(k);
        return held;
    }
};

// Each of the pad's inputs through SDL's game-controller API, plugged in and
// pulled out while the layer runs.
TEST_F(SdlPads, APadHoldsTheGameKeysAndSendsTheShellKeys) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << sdlError();
    drain();
    EXPECT_EQ(gamepads.attached(), 1u) << "the pad was not taken when plugged in";

    struct Case {
        std::vector<SDL_GameControllerButton> buttons;
        Sint16 x, y, rightTrigger;
        std::vector<int> held;
        const char* what;
    };
    using B = SDL_GameControllerButton;
    const Case cases[] = {
        {{}, 0, 0, 0, {}, "nothing"},
        {{SDL_CONTROLLER_BUTTON_DPAD_UP}, 0, 0, 0, {vkUp}, "D-pad up"},
        {{SDL_CONTROLLER_BUTTON_DPAD_DOWN}, 0, 0, 0, {vkDown}, "D-pad down"},
        {{SDL_CONTROLLER_BUTTON_DPAD_LEFT}, 0, 0, 0, {vkLeft}, "D-pad left"},
        {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 0, 0, 0, {vkRight}, "D-pad right"},
        {{SDL_CONTROLLER_BUTTON_A}, 0, 0, 0, {vkSpace}, "south"},
        {{SDL_CONTROLLER_BUTTON_X}, 0, 0, 0, {vkControl}, "west"},
        {{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, 0, 0, 0, {vkControl}, "right shoulder"},
        {{SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_Y}, 0, 0, 0, {}, "east and north"},
        {{}, 0, 0, 32767, {vkControl}, "right trigger"},
        {{}, 32767, 0, 0, {vkRight}, "stick right"},
        {{}, -32768, 0, 0, {vkLeft}, "stick left"},
        {{}, 0, -32768, 0, {vkUp}, "stick up"},
        {{}, 23170, 23170, 0, {vkDown, vkRight}, "stick down and right"},
        {{}, 5000, -5000, 0, {}, "stick inside the dead zone"},
        {{B(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X}, 0, -32768, 0,
         {vkUp, vkRight, vkSpace, vkControl}, "walk, aim up, jump and fire"},
    };
    auto set = [&](const std::vector<B>& buttons, Sint16 x, Sint16 y, Sint16 rightTrigger) {
        for (int b = 0; b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++b) pad.button(B(b), false);
        for (B b : buttons) pad.button(b, true);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, x);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, y);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, rightTrigger);
    };
    for (const Case& c : cases) {
        set(c.buttons, c.x, c.y, c.rightTrigger);
        EXPECT_TRUE(drain().empty()) << c.what;
        EXPECT_EQ(gameKeysHeld(), c.held) << c.what;
    }
    set({}, 0, 0, 0);

    // Back and Start: Escape, as key events around the chord.
    pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_TRUE(drain().empty()) << "Back alone";
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    std::vector<WindowEvent> keys = drain();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].kind, WindowEvent::keyDown);
    EXPECT_EQ(keys[0].key, vkEscape);
    pad.button(SDL_CONTROLLER_BUTTON_START, false);
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    keys = drain();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].kind, WindowEvent::keyUp);
    EXPECT_EQ(keys[0].key, vkEscape);
    EXPECT_EQ(keys[1].kind, WindowEvent::keyDown);
    EXPECT_EQ(keys[1].key, vkF1);

    // Pulled out while walking and with F1's chord down: nothing stays held.
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    drain();
    EXPECT_EQ(gameKeysHeld(), std::vector<int>{vkRight});
    pad.unplug();
    keys = drain();
    EXPECT_EQ(gamepads.attached(), 0u);
    EXPECT_TRUE(gameKeysHeld().empty());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].kind, WindowEvent::keyUp);
    EXPECT_EQ(keys[0].key, vkF1);
}
