#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "shell/null/null_window_system.h"

// A scripted window-system layer on the null one (its event queue and quit):
// it writes every step of a Win32 window's life into a log, fails the steps it
// is told to, answers message boxes from a list and keeps count of what is
// alive, so tests can check that everything built is released again.
class FakeWindowSystem : public NullWindowSystem {
public:
    std::vector<std::string>* log = nullptr;  // shared with the test's scene
    std::set<std::string> failing;            // step names that fail
    std::deque<BoxAnswer> answers;            // for yes/no boxes, in order
    bool displayHasWindowSizeMode = true;

    // Event batches: one batch is handed out per pass of the loop (a pass ends
    // when pollEvent reports nothing pending). After the last batch: Escape.
    std::vector<std::vector<WindowEvent>> batches;

    // Time, for tests of the game's clock: each pass takes passTicks[pass] of
    // the scripted counter (then defaultPassTicks) before its frame, a box
    // stays open for boxTicks, and each change of the display mode takes
    // switchTicks. Without a clock no time passes.
    std::int64_t* clock = nullptr;
    std::vector<std::int64_t> passTicks;
    std::int64_t defaultPassTicks = 0;
    std::int64_t boxTicks = 0;
    std::int64_t switchTicks = 0;

    int classesRegistered = 0;
    int windowsAlive = 0;
    int contextsAlive = 0;
    bool contextCurrent = false;
    bool fullscreenDisplay = false;
    int cursorCount = 0;  // as a counter: hide -1, show +1
    std::vector<std::string> boxes;  // "caption|text|icon|buttons"

    bool prepare() override { return step("registerClass", [&] { ++classesRegistered; }); }
    bool setDisplayMode(int w, int h, int bits) override {
        note("changeDisplayMode " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits));
        passTime(switchTicks);
        if (!displayHasWindowSizeMode || failing.count("changeDisplayMode")) return false;
        fullscreenDisplay = true;
        showCursor(false);
        return true;
    }
    void restoreDisplayMode() override {
        note("restoreDisplayMode");
        passTime(switchTicks);
        fullscreenDisplay = false;
        showCursor(true);
    }
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override {
        static const char* icons[] = {"exclamation", "stop", "information"};
        const std::string box = caption + "|" + text + "|" + icons[int(icon)] + "|" +
                                (buttons == BoxButtons::yesNo ? "yesno" : "ok");
        boxes.push_back(box);
        note("box " + box);
        passTime(boxTicks);
        if (buttons == BoxButtons::ok) return BoxAnswer::ok;
        if (answers.empty()) return BoxAnswer::none;
        const BoxAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Win32's steps, one by one, each of which can fail.
    OpenFailure openWindow(const std::string& title, int w, int h, WindowStyle style) override {
        if (style == WindowStyle::windowed) {  // a frame around the client area
            w += 10;
            h += 40;
        }
        note("createWindow " + title + " 0,0 " + std::to_string(w) + "x" + std::to_string(h) +
             (style == WindowStyle::fullscreen ? " fullscreen" : " windowed"));
        if (failing.count("createWindow")) return OpenFailure::window;
        ++windowsAlive;
        window_ = true;
        note("getDeviceContext");
        if (failing.count("getDeviceContext")) return OpenFailure::deviceContext;
        device_ = true;
        note("choosePixelFormat");
        if (failing.count("choosePixelFormat")) return OpenFailure::choosePixelFormat;
        if (!step("setPixelFormat", [] {})) return OpenFailure::setPixelFormat;
        note("createContext");
        if (failing.count("createContext")) return OpenFailure::context;
        ++contextsAlive;
        context_ = true;
        if (!step("makeCurrent", [&] { contextCurrent = true; })) return OpenFailure::activateContext;
        note("showWindow");
        note("setForeground");
        note("setFocus");
        return NullWindowSystem::openWindow(title, w, h, style);
    }
    ReleaseFailures closeWindow() override {
        ReleaseFailures failed;
        if (context_) {
            failed.releaseCurrent = !step("releaseCurrent", [&] { contextCurrent = false; });
            failed.deleteContext = !step("deleteContext", [&] { --contextsAlive; });
            context_ = false;
        }
        if (device_) {
            failed.releaseDevice = !step("releaseDeviceContext", [] {});
            device_ = false;
        }
        if (window_) {
            failed.destroyWindow = !step("destroyWindow", [&] { --windowsAlive; });
            window_ = false;
        }
        failed.windowClass = !step("unregisterClass", [&] {
            if (classesRegistered > 0) --classesRegistered;
        });
        NullWindowSystem::closeWindow();
        return failed;
    }
    void swapBuffers() override {
        note("swap");
        NullWindowSystem::swapBuffers();
    }
    bool pollEvent(WindowEvent& event) override {
        if (NullWindowSystem::pollEvent(event)) {
            note("event " + std::to_string(int(event.kind)));
            return true;
        }
        // Nothing pending: this pass goes on to its frame; the next batch waits for the next pass.
        passTime(passesEnded_ < passTicks.size() ? passTicks[passesEnded_] : defaultPassTicks);
        ++passesEnded_;
        if (nextBatch_ < batches.size()) {
            events.assign(batches[nextBatch_].begin(), batches[nextBatch_].end());
            ++nextBatch_;
        } else if (++idlePasses_ > 3) {
            events.push_back({WindowEvent::keyDown, 0x1B});
        }
        return false;
    }
    void postQuit() override {
        note("postQuit");
        NullWindowSystem::postQuit();
    }

private:
    template <class Effect>
    bool step(const std::string& name, Effect effect) {
        note(name);
        if (failing.count(name)) return false;
        effect();
        return true;
    }
    void passTime(std::int64_t ticks) {
        if (clock) *clock += ticks;
    }
    void note(const std::string& what) {
        if (log) log->push_back(what);
    }
    void showCursor(bool show) {
        note(show ? "showCursor" : "hideCursor");
        cursorCount += show ? 1 : -1;
    }
    bool window_ = false, device_ = false, context_ = false;  // what closeWindow has to release
    std::size_t nextBatch_ = 0;
    std::size_t passesEnded_ = 0;
    int idlePasses_ = 0;
};
