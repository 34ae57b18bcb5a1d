/*
 * Keeps the layer's state in memory: events wait in a queue between postQuit and pollEvent, and
 * swapBuffers moves the clock on.
 */
#include "null_window_system.h"

#include <cstdio>

bool NullWindowSystem::setDisplayMode(int, int, int) { return true; }

void NullWindowSystem::restoreDisplayMode() {}

// No box without a display: the words still reach the user, and nothing is answered.
BoxAnswer NullWindowSystem::messageBox(const std::string& text, const std::string& caption, BoxIcon, BoxButtons) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // openGameWindow takes only yes as consent to windowed mode, so none counts as a no there.
    return BoxAnswer::none;
}

OpenFailure NullWindowSystem::openWindow(const std::string&, int, int, WindowStyle) {
    windowOpen = true;
    return OpenFailure::none;
}

ReleaseFailures NullWindowSystem::closeWindow() {
    windowOpen = false;
    return {};
}

void NullWindowSystem::swapBuffers() {
    now += ticksPerSwap;
}

bool NullWindowSystem::pollEvent(WindowEvent& event) {
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

// Joins the back of the queue, so events already waiting are handed out before the quit.
void NullWindowSystem::postQuit() { events.push_back({WindowEvent::quit}); }
