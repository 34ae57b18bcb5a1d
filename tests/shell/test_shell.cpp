// The window code and the main loop on a scripted window-system layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/render/fake_gl.h"
#include "fake_window_system.h"
#include "scripted_live_input.h"
#include "render/render.h"
#include "world/input_record.h"
#include "shell/game_window.h"
#include "shell/live_play.h"
#include "shell/main_loop.h"
#include "shell/pause_account.h"
#include "shell/world_lines.h"
#include "world/game.h"
#include "world/keys.h"
#include "world/scene.h"
#include "world/world_state.h"
#include "shell/shell_state.h"

namespace {

// Notes the frames and the game initialisations in the same log as the layer,
// and the dt each frame measured.
class LoggingScene : public Scene {
public:
    std::vector<std::string>* log = nullptr;
    std::vector<float> frameTimes;
    void renderState() override { log->push_back("initGame"); }
    void clear() override { log->push_back("frame"); }
    void viewTransform(float) override { frameTimes.push_back(frameTime); }
};

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        resetWorld();
        inputRecord = InputRecord{};
        clearGLCalls();
        fake.log = &log;
        logging.log = &log;
        scene = &logging;
        windowSystem = &fake;
        shell.project = setProjection;
        fullscreenMode = false;
        setWindowSizeFromDesktop(1920, 1080);
        std::fill(std::begin(keyDown), std::end(keyDown), 0);
        std::fill(std::begin(keyPressed), std::end(keyPressed), 0);
        windowActive = true;
        gameHost = &play;
        pauses.measureOn(nullptr);
    }
    void TearDown() override {
        pauses.measureOn(nullptr);
        scene = &none;
        windowSystem = nullptr;
        shell.project = nullptr;
        gameHost = nullptr;
    }

    // Nothing left alive, and the desktop as it was.
    void expectAllReleased() {
        EXPECT_EQ(fake.windowsAlive, 0);
        EXPECT_EQ(fake.contextsAlive, 0);
        EXPECT_EQ(fake.classesRegistered, 0);
        EXPECT_FALSE(fake.fullscreenDisplay);
        EXPECT_EQ(fake.cursorCount, 0);
        EXPECT_FALSE(fake.windowOpen);
    }
    long count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
    std::ptrdiff_t indexOf(const std::string& entry, std::size_t from = 0) const {
        auto it = std::find(log.begin() + std::ptrdiff_t(from), log.end(), entry);
        return it == log.end() ? -1 : it - log.begin();
    }

    std::vector<std::string> log;
    FakeWindowSystem fake;
    ScriptedLiveInput live;
    LivePlay play{live};
    LoggingScene logging;
    Scene none;
};

WindowEvent key(WindowEvent::Kind kind, int code) { return {kind, code}; }

}  // namespace

TEST_F(Shell, TheWindowSizeIsFourFifthsOfTheDesktopTruncated) {
    struct Case { int w, h, expectW, expectH; };
    const Case cases[] = {{1920, 1080, 1536, 864}, {1366, 768, 1092, 614}, {1, 1, 0, 0}, {1280, 1024, 1024, 819}};
    for (const Case& c : cases) {
        setWindowSizeFromDesktop(c.w, c.h);
        EXPECT_EQ(windowWidth, c.expectW);
        EXPECT_EQ(windowHeight, c.expectH);
    }
}

TEST_F(Shell, OpeningBuildsEverythingInOrderThenProjectsAndStartsTheGame) {
    ASSERT_TRUE(openGameWindow(false));
    const std::vector<std::string> expected = {
        "registerClass", "createWindow Computer Graphics 0,0 1546x904 windowed", "getDeviceContext",
        "choosePixelFormat", "setPixelFormat", "createContext", "makeCurrent", "showWindow", "setForeground",
        "setFocus", "initGame",
    };
    EXPECT_EQ(log, expected);
    // The projection of the configured size, before the game's render state.
    ASSERT_FALSE(glCalls.empty());
    EXPECT_EQ(glCalls.front(), (GLCall{"glViewport", {0, 0, 1536, 864}}));
    closeGameWindow();
    expectAllReleased();
}

TEST_F(Shell, EachSetUpFailureReleasesFirstThenShowsItsOwnMessage) {
    struct Case { const char* step; const char* message; };
    const Case cases[] = {
        {"createWindow", "Window Creation Error."},
        {"getDeviceContext", "Can't Create A GL Device Context."},
        {"choosePixelFormat", "Can't Find A Suitable PixelFormat."},
        {"setPixelFormat", "Can't Set The PixelFormat."},
        {"createContext", "Can't Create A GL Rendering Context."},
        {"makeCurrent", "Can't Activate The GL Rendering Context."},
    };
    for (bool fullscreen : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.step) + (fullscreen ? " (fullscreen)" : " (windowed)"));
            fake = FakeWindowSystem{};
            fake.log = &log;
            log.clear();
            fake.failing = {c.step};
            EXPECT_FALSE(openGameWindow(fullscreen));
            ASSERT_FALSE(fake.boxes.empty());
            EXPECT_EQ(fake.boxes.back(), std::string("ERROR|") + c.message + "|exclamation|ok");
            EXPECT_EQ(fake.boxes.size(), 1u);
            // The message comes after the release, which ends with the class.
            EXPECT_GT(indexOf("box ERROR|" + std::string(c.message) + "|exclamation|ok"), indexOf("unregisterClass"));
            if (fullscreen) {
                EXPECT_LT(indexOf("restoreDisplayMode"), indexOf("unregisterClass"));
            }
            EXPECT_EQ(count("initGame"), 0);
            expectAllReleased();
        }
    }
}

// A new context is given the configured projection first, then initGame sets
// its render state: the real drawing code's calls, in that order.
TEST_F(Shell, OpeningSetsTheProjectionBeforeInitGameSetsTheRenderState) {
    GLScene gl;
    scene = &gl;
    ASSERT_TRUE(openGameWindow(false));
    const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const GLCall& c : glCalls) n.push_back(c.name);
        return n;
    }();
    const std::vector<std::string> expected = {"glViewport",   "glMatrixMode",  "glLoadIdentity", "gluPerspective",
                                               "glMatrixMode", "glLoadIdentity", "glShadeModel",  "glClearColor",
                                               "glClearDepth", "glEnable",       "glDepthFunc",   "glHint"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(glCalls.front(), (GLCall{"glViewport", {0, 0, 1536, 864}}));
    closeGameWindow();
}

// Closing a fullscreen window leaves fullscreen before anything is released.
TEST_F(Shell, ClosingLeavesFullscreenFirstThenReleasesInOrder) {
    ASSERT_TRUE(openGameWindow(true));
    log.clear();
    closeGameWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"restoreDisplayMode", "showCursor", "releaseCurrent", "deleteContext",
                                             "releaseDeviceContext", "destroyWindow", "unregisterClass"}));
    expectAllReleased();
}

TEST_F(Shell, AFailedClassRegistrationReleasesNothing) {
    fake.failing = {"registerClass"};
    EXPECT_FALSE(openGameWindow(false));
    EXPECT_EQ(log, (std::vector<std::string>{"registerClass",
                                             "box ERROR|Failed To Register The Window Class.|exclamation|ok"}));
}

TEST_F(Shell, EveryReleaseStepRunsAfterAFailedOne) {
    struct Case { std::set<std::string> failing; std::vector<std::string> boxes; };
    const Case cases[] = {
        {{"releaseCurrent"}, {"SHUTDOWN ERROR|Release Of DC And RC Failed.|information|ok"}},
        {{"deleteContext"}, {"SHUTDOWN ERROR|Release Rendering Context Failed.|information|ok"}},
        {{"releaseDeviceContext"}, {"SHUTDOWN ERROR|Release Device Context Failed.|information|ok"}},
        {{"destroyWindow", "unregisterClass"},
         {"SHUTDOWN ERROR|Could Not Release hWnd.|information|ok",
          "SHUTDOWN ERROR|Could Not Unregister Class.|information|ok"}},
        {{"releaseCurrent", "deleteContext", "releaseDeviceContext", "destroyWindow", "unregisterClass"},
         {"SHUTDOWN ERROR|Release Of DC And RC Failed.|information|ok",
          "SHUTDOWN ERROR|Release Rendering Context Failed.|information|ok",
          "SHUTDOWN ERROR|Release Device Context Failed.|information|ok",
          "SHUTDOWN ERROR|Could Not Release hWnd.|information|ok",
          "SHUTDOWN ERROR|Could Not Unregister Class.|information|ok"}},
    };
    for (const Case& c : cases) {
        fake = FakeWindowSystem{};
        fake.log = &log;
        log.clear();
        ASSERT_TRUE(openGameWindow(true));
        fake.failing = c.failing;
        closeGameWindow();
        EXPECT_EQ(fake.boxes, c.boxes);
        for (const char* step : {"restoreDisplayMode", "showCursor", "releaseCurrent", "deleteContext",
                                 "releaseDeviceContext", "destroyWindow", "unregisterClass"})
            EXPECT_EQ(count(step), 1) << step;
        EXPECT_FALSE(fake.windowOpen);  // closed, released or not
    }
}

TEST_F(Shell, WithoutTheFullscreenModeYesStaysWindowedAndNoCloses) {
    fake.displayHasWindowSizeMode = false;
    fake.answers = {BoxAnswer::yes};
    ASSERT_TRUE(openGameWindow(true));
    EXPECT_FALSE(fullscreenMode);
    EXPECT_EQ(fake.boxes, (std::vector<std::string>{
                              "Tavi GL|The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                              "Use Windowed Mode Instead?|exclamation|yesno"}));
    EXPECT_EQ(indexOf("createWindow Computer Graphics 0,0 1546x904 windowed") > 0, true);
    EXPECT_EQ(fake.cursorCount, 0);
    closeGameWindow();
    expectAllReleased();

    for (BoxAnswer answer : {BoxAnswer::no, BoxAnswer::none}) {
        fake.boxes.clear();
        fake.answers = {answer};
        log.clear();
        EXPECT_FALSE(openGameWindow(true));
        EXPECT_EQ(fake.boxes.back(), "ERROR|Program Will Now Close.|stop|ok");
        EXPECT_EQ(fake.boxes.size(), 2u);
        EXPECT_TRUE(fullscreenMode);  // left set; the class stays registered
        EXPECT_EQ(fake.classesRegistered, 1);
        EXPECT_EQ(fake.windowsAlive, 0);
        fake.classesRegistered = 0;
    }
}

TEST_F(Shell, TheCursorStaysBalancedOverManyToggles) {
    fake.batches.assign(40, {key(WindowEvent::keyDown, vkF1)});
    EXPECT_EQ(runGame(play), 0);
    EXPECT_EQ(count("hideCursor"), 20);
    EXPECT_EQ(count("showCursor"), 20);
    EXPECT_EQ(count("createWindow Computer Graphics 0,0 1536x864 fullscreen"), 20);
    EXPECT_EQ(count("initGame"), 41);
    expectAllReleased();
}

TEST_F(Shell, EveryPendingEventIsHandledBeforeTheNextFrame) {
    fake.batches = {{key(WindowEvent::keyDown, vkLeft), key(WindowEvent::keyUp, vkLeft), {WindowEvent::other}},
                    {{WindowEvent::resized, 0, 640, 480}}};
    EXPECT_EQ(runGame(play), 0);
    const std::ptrdiff_t firstEvent = indexOf("event 0");
    ASSERT_GT(firstEvent, 0);
    EXPECT_EQ(log[std::size_t(firstEvent) + 1], "event 1");
    EXPECT_EQ(log[std::size_t(firstEvent) + 2], "event 8");
    EXPECT_EQ(log[std::size_t(firstEvent) + 3], "frame");
    EXPECT_EQ(log[std::size_t(firstEvent) + 4], "swap");
    const GLCall resizedViewport{"glViewport", {0, 0, 640, 480}};
    EXPECT_NE(std::find(glCalls.begin(), glCalls.end(), resizedViewport), glCalls.end());
}

TEST_F(Shell, EscapeEndsTheLoopWithoutPresentingItsFrame) {
    fake.batches = {{key(WindowEvent::keyDown, vkEscape)}};
    EXPECT_EQ(runGame(play), 0);
    // The last pass ran its frame, did not swap, and closed the window.
    const std::ptrdiff_t lastFrame = std::find(log.rbegin(), log.rend(), "frame").base() - log.begin() - 1;
    EXPECT_EQ(log[std::size_t(lastFrame) + 1], "releaseCurrent");
    EXPECT_EQ(count("frame"), count("swap") + 1);
    expectAllReleased();
}

TEST_F(Shell, ATapWhoseKeyUpArrivesBeforeTheFrameStillCounts) {
    // A slow frame lets a quick press and release of F1, then of Escape, arrive in one pass each.
    fake.batches = {{key(WindowEvent::keyDown, vkF1), key(WindowEvent::keyUp, vkF1)},
                    {key(WindowEvent::keyDown, vkEscape), key(WindowEvent::keyUp, vkEscape)}};
    fake.failing = {};
    EXPECT_EQ(runGame(play), 0);
    EXPECT_EQ(count("createWindow Computer Graphics 0,0 1536x864 fullscreen"), 1);  // toggled once
    EXPECT_EQ(count("createWindow Computer Graphics 0,0 1546x904 windowed"), 1);
    expectAllReleased();
}

TEST_F(Shell, AKeyStillDownWhenALoopEndsIsNotHeldInTheNext) {
    // The first game ends on an Escape whose key-up never comes (the page's
    // New game, a run watched after a game, start another loop in one process).
    fake.batches = {{key(WindowEvent::keyDown, vkEscape)}};
    EXPECT_EQ(runGame(play), 0);
    const long firstFrames = count("frame");
    EXPECT_EQ(firstFrames, 2);  // the pass before the Escape, and its own
    // The next loop runs its passes until an Escape of its own (the fake's,
    // after its batches and idle passes), not on the old one.
    FakeWindowSystem next;
    next.log = &log;
    windowSystem = &next;
    next.batches = {{}, {}};
    EXPECT_EQ(runGame(play), 0);
    EXPECT_EQ(count("frame") - firstFrames, 7);
    EXPECT_EQ(next.windowsAlive, 0);
}

TEST_F(Shell, ACloseRequestEndsTheLoopBeforeAnyFurtherFrame) {
    fake.batches = {{{WindowEvent::closeRequest}}};
    const long framesBefore = 1;  // the first pass, before the request arrives
    EXPECT_EQ(runGame(play), 0);
    EXPECT_EQ(count("frame"), framesBefore);
    EXPECT_EQ(count("postQuit"), 1);
    expectAllReleased();
}

TEST_F(Shell, MinimisedPassesSwapWithoutAFrameStep) {
    fake.batches = {{{WindowEvent::minimised}}, {}, {}, {{WindowEvent::restored}}, {}};
    EXPECT_EQ(runGame(play), 0);
    // Passes: 1 active, 3 minimised, then active again until Escape.
    const std::ptrdiff_t minimised = indexOf("event 3");
    const std::ptrdiff_t restored = indexOf("event 4");
    ASSERT_GT(restored, minimised);
    const auto between = [&](const std::string& what) {
        return std::count(log.begin() + minimised, log.begin() + restored, what);
    };
    EXPECT_EQ(between("frame"), 0);
    EXPECT_EQ(between("swap"), 3);
    // Restored: the frames run again, one before each swap, until Escape.
    const std::vector<std::string> after(log.begin() + restored + 1, log.end());
    ASSERT_GE(std::count(after.begin(), after.end(), "frame"), 2);
    EXPECT_EQ(after[0], "frame");
    EXPECT_EQ(after[1], "swap");
}

TEST_F(Shell, F1AndEscapeInOnePassReopenThenCloseAndEnd) {
    fake.batches = {{key(WindowEvent::keyDown, vkF1), key(WindowEvent::keyDown, vkEscape)}};
    EXPECT_EQ(runGame(play), 0);
    EXPECT_EQ(count("createWindow Computer Graphics 0,0 1546x904 windowed"), 1);
    EXPECT_EQ(count("createWindow Computer Graphics 0,0 1536x864 fullscreen"), 1);
    EXPECT_EQ(count("unregisterClass"), 2);
    expectAllReleased();
}

TEST_F(Shell, AFailedReopeningDuringAToggleEndsTheProgram) {
    fake.batches = {{key(WindowEvent::keyDown, vkF1)}};
    fake.displayHasWindowSizeMode = false;
    fake.answers = {BoxAnswer::no};
    EXPECT_EQ(runGame(play), 1);
    EXPECT_EQ(fake.boxes.back(), "ERROR|Program Will Now Close.|stop|ok");
    EXPECT_EQ(count("frame"), 2);  // the first pass and the one that saw F1
    EXPECT_EQ(count("unregisterClass"), 1);  // no second release after the failed opening
}

TEST_F(Shell, TheWorldCarriesOverAToggle) {
    fake.batches = {{}, {}, {key(WindowEvent::keyDown, vkF1)}, {}, {}};
    live.now = 0;
    EXPECT_EQ(runGame(play), 0);
    EXPECT_EQ(count("initGame"), 2);
    EXPECT_EQ(terrainPieces.size(), 18u);
    EXPECT_EQ(critters.size(), 2u);
}

TEST_F(Shell, KeysOutsideTheTableAndSystemKeysLeaveTheKeyTableAlone) {
    handleWindowMessage(key(WindowEvent::keyDown, -1));
    handleWindowMessage(key(WindowEvent::keyDown, 300));
    handleWindowMessage(key(WindowEvent::systemKey, vkEscape));
    EXPECT_EQ(std::count(std::begin(keyDown), std::end(keyDown), 1), 0);
    handleWindowMessage(key(WindowEvent::keyDown, vkF1));
    EXPECT_EQ(keyDown[vkF1], 1);
    handleWindowMessage(key(WindowEvent::keyUp, vkF1));
    EXPECT_EQ(keyDown[vkF1], 0);
}

TEST_F(Shell, AFailedWindowOpeningAtStartEndsWithAFailureCode) {
    fake.failing = {"createContext"};
    EXPECT_EQ(runGame(play), 1);
    EXPECT_EQ(count("frame"), 0);
    expectAllReleased();
}

// The account itself, on a counter the test moves: reasons overlap and repeat,
// and the spans they cover are counted once.
TEST(PauseAccount, CountsEachSpanOnceWhateverHoldsIt) {
    struct Step { enum { hold, release, wait } what; PauseReason why; std::int64_t ticks; };
    struct Case { const char* name; std::vector<Step> steps; std::int64_t paused; bool pausedAtEnd; };
    using S = Step;
    const PauseReason minimised = PauseReason::minimised, box = PauseReason::box;
    const PauseReason display = PauseReason::displaySwitch, move = PauseReason::moveLoop;
    const Case cases[] = {
        {"nothing held", {{S::wait, box, 50}}, 0, false},
        {"one box", {{S::wait, box, 10}, {S::hold, box, 0}, {S::wait, box, 70}, {S::release, box, 0}, {S::wait, box, 5}},
         70, false},
        {"minimised twice (WM_ACTIVATE and WM_SIZE), restored once",
         {{S::hold, minimised, 0}, {S::wait, box, 30}, {S::hold, minimised, 0}, {S::wait, box, 30},
          {S::release, minimised, 0}, {S::wait, box, 9}},
         60, false},
        {"a box inside a display switch ends nothing",
         {{S::hold, display, 0}, {S::wait, box, 20}, {S::hold, box, 0}, {S::wait, box, 100}, {S::release, box, 0},
          {S::wait, box, 20}, {S::release, display, 0}, {S::wait, box, 40}},
         140, false},
        {"a release of what was not held", {{S::release, move, 0}, {S::wait, box, 25}}, 0, false},
        {"still open: the span so far counts", {{S::wait, box, 3}, {S::hold, move, 0}, {S::wait, box, 44}}, 44, true},
        {"two spans", {{S::hold, move, 0}, {S::wait, box, 7}, {S::release, move, 0}, {S::wait, box, 100},
                       {S::hold, box, 0}, {S::wait, box, 8}, {S::release, box, 0}},
         15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t now = 1000;
        pauses.measureOn([&now] { return now; });
        const std::int64_t counterAtStart = pauses.runningCounter(now);
        std::int64_t ran = 0;
        for (const Step& step : c.steps) {
            if (step.what == S::hold) pauses.hold(step.why);
            if (step.what == S::release) pauses.release(step.why);
            if (step.what == S::wait) {
                const std::int64_t before = pauses.runningCounter(now);
                now += step.ticks;
                // Paused, the counter stands still; running, it runs.
                EXPECT_EQ(pauses.runningCounter(now) - before, pauses.paused() ? 0 : step.ticks);
                if (!pauses.paused()) ran += step.ticks;
            }
        }
        EXPECT_EQ(pauses.pausedTicks(now), c.paused);
        EXPECT_EQ(pauses.runningCounter(now) - counterAtStart, ran);
        EXPECT_EQ(pauses.paused(), c.pausedAtEnd);
    }
    // Without a counter to measure on (the browser's page keeps its own), nothing is kept.
    pauses.measureOn(nullptr);
    pauses.hold(PauseReason::box);
    EXPECT_FALSE(pauses.paused());
    EXPECT_EQ(pauses.runningCounter(500), 500);
}

// The game's clock through the real loop: each pass takes a 60th of a second
// of the scripted counter; a pause may take seconds, and no frame's dt holds
// any of it. Only time in which the game runs is measured, a slow frame's too.
TEST_F(Shell, NoPauseReachesTheNextFramesTime) {
    constexpr std::int64_t second = 1000000, pass = 16667;
    const WindowEvent f1 = key(WindowEvent::keyDown, vkF1);
    const WindowEvent minimise{WindowEvent::minimised}, restore{WindowEvent::restored};
    struct Case {
        const char* name;
        std::vector<std::vector<WindowEvent>> batches;  // pass k handles batch k-1
        std::vector<std::int64_t> passTicks;            // by pass; then one 60th of a second
        std::int64_t boxTicks, switchTicks;
        bool displayHasMode;
        bool measured;  // the account kept, as kwshooter keeps it
        std::vector<std::pair<std::size_t, std::int64_t>> longFrames;  // frame, its ticks; the rest: a pass
    };
    const Case cases[] = {
        {"minimised for 6 s", {{}, {minimise}, {}, {}, {restore}, {}}, {pass, pass, 2 * second, 2 * second, 2 * second},
         0, 0, true, true, {}},
        {"the fullscreen question answered Yes after 5 s", {{}, {f1}, {}, {}}, {}, 5 * second, 0, false, true, {}},
        {"a display switch of 2 s each way", {{}, {f1}, {}, {f1}, {}}, {}, 0, second, true, true, {}},
        {"F1 while minimised, restored later", {{}, {minimise}, {f1}, {}, {restore}, {}},
         {pass, pass, 3 * second, 3 * second, 3 * second}, 2 * second, second, false, true, {}},
        {"a slow frame still covers all its time", {{}, {}, {}, {}}, {pass, pass, 2 * second}, 0, 0, true, true,
         {{2, 2 * second}}},
        {"behind another window, not minimised, the game runs", {{}, {{WindowEvent::other}}, {restore}, {}},
         {pass, pass, pass, 3 * second}, 0, 0, true, true, {{3, 3 * second}}},
        // What the frames measured before the pauses were kept: the whole pause in one step.
        {"minimised, with no account kept", {{}, {minimise}, {}, {}, {restore}, {}},
         {pass, pass, 2 * second, 2 * second, 2 * second}, 0, 0, true, false, {{2, 6 * second + pass}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        logging.frameTimes.clear();
        fake = FakeWindowSystem{};
        fake.log = &log;
        fake.batches = c.batches;
        fake.clock = &live.now;
        fake.passTicks = c.passTicks;
        fake.defaultPassTicks = pass;
        fake.boxTicks = c.boxTicks;
        fake.switchTicks = c.switchTicks;
        fake.displayHasWindowSizeMode = c.displayHasMode;
        fake.answers = {BoxAnswer::yes, BoxAnswer::yes};
        live.now = 5 * second;
        if (c.measured) pauses.measureOn([this] { return live.now; });
        ASSERT_EQ(runGame(play), 0);
        ASSERT_GE(logging.frameTimes.size(), 5u);
        std::vector<float> expected(logging.frameTimes.size(), float(double(pass) / double(second)));
        for (const auto& [frame, ticks] : c.longFrames) expected.at(frame) = float(double(ticks) / double(second));
        EXPECT_EQ(logging.frameTimes, expected);
        EXPECT_FALSE(pauses.paused());
        if (c.boxTicks > 0) {
            EXPECT_FALSE(fake.boxes.empty());  // the box was there to be waited on
        }
        expectAllReleased();
    }
}

// A box shown while the window opens (here the fullscreen question) holds the
// counter that initGame then reads: it is the counter from before the box.
TEST_F(Shell, TheCounterStandsStillWhileABoxWaitsForItsAnswer) {
    fake.clock = &live.now;
    fake.boxTicks = 7000000;
    fake.displayHasWindowSizeMode = false;
    fake.answers = {BoxAnswer::yes};
    live.now = 123456;
    pauses.measureOn([this] { return live.now; });
    const std::int64_t before = live.counter();
    ASSERT_TRUE(openGameWindow(true));
    EXPECT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(live.now, 123456 + 7000000);  // the box took its time
    EXPECT_EQ(inputRecord.counter, before);
    EXPECT_EQ(live.counter(), before);
    EXPECT_FALSE(pauses.paused());
    closeGameWindow();
}

// The Windows game's world lines: an "open" line at each opening of the window,
// then a line a frame that tells the world as the frame left it.
TEST_F(Shell, WorldLinesTellEachFrameAndEachOpening) {
    const std::string path = ::testing::TempDir() + "kw_world_lines.txt";
    std::FILE* out = std::fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    double seconds = 2.5;
    WorldLines writing(play, out, [&seconds] { return seconds += 0.25; });
    fake.batches = {{}, {key(WindowEvent::keyDown, vkF1)}, {}};
    fake.clock = &live.now;
    fake.defaultPassTicks = 16667;
    EXPECT_EQ(runGame(writing), 0);
    std::rewind(out);
    std::vector<std::string> lines;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) lines.emplace_back(buffer);
    std::fclose(out);
    std::remove(path.c_str());

    std::vector<std::string> opens;
    long long frames = 0;
    for (const std::string& line : lines) {
        if (line.rfind("open ", 0) == 0) {
            opens.push_back(line);
            continue;
        }
        ++frames;
        EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(frames));
    }
    EXPECT_EQ(opens.size(), 2u);  // the start and the display switch
    EXPECT_EQ(frames, count("frame"));
    ASSERT_FALSE(lines.empty());
    char last[256];
    std::snprintf(last, sizeof last, "%lld %.9g %s %.9g %.9g %.9g %zu %.6f %zu\n", frames, double(frameTime),
                  player.alive ? "true" : "false", double(player.position().x), double(player.position().y),
                  double(player.velocity().y), critters.size(), seconds, bullets.size());
    EXPECT_EQ(lines.back(), last);
}
