// kwshooter_null SCRIPT: a replay script played headless through the shell's
// own loop on the null layer (no window, no GL, no display): the window code,
// the loop, the record-and-watch host and the world, as kwplay plays it, with
// nothing drawn. Prints the world after the last frame as `kwsim --final`
// does, so the two must print the same line.
#include <cstdio>

#include "null_live_input.h"
#include "null_window_system.h"
#include "replay/replay_script.h"
#include "replay/run_host.h"
#include "shell/game_window.h"
#include "shell/main_loop.h"
#include "world/scene.h"
#include "shell/shell_state.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kwshooter_null SCRIPT\n", stderr);
        return 2;
    }
    Replay replay;
    if (!loadReplay(argv[1], "kwshooter_null", replay)) return 2;

    NullWindowSystem windows;
    windows.ticksPerSwap = 16667;  // a 60th of a second a shown frame
    NullLiveInput live(windows);
    Scene nothing;  // draws nothing
    RunHost host(live, nothing);
    host.watchReplay(replay, [&windows] { windows.postQuit(); });
    setWindowSizeFromDesktop(1920, 1080);
    windowSystem = &windows;
    scene = &host.drawing();
    pauses.measureOn([&windows] { return windows.now; });
    const int exitCode = runGame(host);
    pauses.measureOn(nullptr);
    windowSystem = nullptr;
    if (exitCode != 0) return exitCode;
    if (host.framesRun() < host.totalFrames()) {
        std::fprintf(stderr, "kwshooter_null: stopped after frame %lld of %lld\n", host.framesRun(),
                     host.totalFrames());
        return 1;
    }
    if (host.framesRun() > 0) std::printf("%s\n", host.stateLine().c_str());
    return 0;
}
