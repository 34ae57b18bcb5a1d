#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "shell/window_system.h"

// A scripted window-system layer: it writes every call into a log, fails the
// steps it is told to, answers message boxes from a list and keeps count of what
// is alive, so tests can check that everything built is released again.
class FakeWindowSystem : public WindowSystem {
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

    bool registerClass() override { return step("registerClass", [&] { ++classesRegistered; }); }
    bool unregisterClass() override {
        if (!step("unregisterClass", [] {})) return false;
        if (classesRegistered > 0) --classesRegistered;
        return true;
    }
    bool changeDisplayMode(int w, int h, int bits) override {
        note("changeDisplayMode " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits));
        passTime(switchTicks);
        if (!displayHasWindowSizeMode || failing.count("changeDisplayMode")) return false;
        fullscreenDisplay = true;
        return true;
    }
    void restoreDisplayMode() override {
        note("restoreDisplayMode");
        passTime(switchTicks);
        fullscreenDisplay = false;
    }
    void showCursor(bool show) override {
        note(show ? "showCursor" : "hideCursor");
        cursorCount += show ? 1 : -1;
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
    void adjustWindowRect(int& w, int& h, WindowStyle style) override {
        if (style == WindowStyle::windowed) {  // a frame around the client area
            w += 10;
            h += 40;
        }
    }
    WindowHandle createWindow(const std::string& title, int x, int y, int w, int h, WindowStyle style) override {
        note("createWindow " + title + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) +
             "x" + std::to_string(h) + (style == WindowStyle::fullscreen ? " fullscreen" : " windowed"));
        if (failing.count("createWindow")) return nullptr;
        ++windowsAlive;
        return &window_;
    }
    bool destroyWindow(WindowHandle) override {
        if (!step("destroyWindow", [] {})) return false;
        --windowsAlive;
        return true;
    }
    DeviceHandle getDeviceContext(WindowHandle) override {
        note("getDeviceContext");
        return failing.count("getDeviceContext") ? nullptr : &device_;
    }
    bool releaseDeviceContext(WindowHandle, DeviceHandle) override { return step("releaseDeviceContext", [] {}); }
    int choosePixelFormat(DeviceHandle) override {
        note("choosePixelFormat");
        return failing.count("choosePixelFormat") ? 0 : 7;
    }
    bool setPixelFormat(DeviceHandle, int format) override {
        return format == 7 && step("setPixelFormat", [] {});
    }
    ContextHandle createContext(DeviceHandle) override {
        note("createContext");
        if (failing.count("createContext")) return nullptr;
        ++contextsAlive;
        return &context_;
    }
    bool makeCurrent(DeviceHandle device, ContextHandle context) override {
        if (!device && !context) return step("releaseCurrent", [&] { contextCurrent = false; });
        return step("makeCurrent", [&] { contextCurrent = true; });
    }
    bool deleteContext(ContextHandle) override {
        if (!step("deleteContext", [] {})) return false;
        --contextsAlive;
        return true;
    }
    void showWindow(WindowHandle) override { note("showWindow"); }
    void setForeground(WindowHandle) override { note("setForeground"); }
    void setFocus(WindowHandle) override { note("setFocus"); }
    void swapBuffers(DeviceHandle) override { note("swap"); }
    bool pollEvent(WindowEvent& event) override {
        if (!pending_.empty()) {
            event = pending_.front();
            pending_.pop_front();
            note("event " + std::to_string(int(event.kind)));
            return true;
        }
        // Nothing pending: this pass goes on to its frame; the next batch waits for the next pass.
        passTime(passesEnded_ < passTicks.size() ? passTicks[passesEnded_] : defaultPassTicks);
        ++passesEnded_;
        if (nextBatch_ < batches.size()) {
            pending_.assign(batches[nextBatch_].begin(), batches[nextBatch_].end());
            ++nextBatch_;
        } else if (++idlePasses_ > 3) {
            pending_.push_back({WindowEvent::keyDown, 0x1B});
        }
        return false;
    }
    void postQuit() override {
        note("postQuit");
        pending_.push_back({WindowEvent::quit});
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
    int window_ = 0, device_ = 0, context_ = 0;
    std::deque<WindowEvent> pending_;
    std::size_t nextBatch_ = 0;
    std::size_t passesEnded_ = 0;
    int idlePasses_ = 0;
};
