// kwshooter: the game in an SDL2 window.
#include <cstdio>
#include <string>
#include <vector>

#include "render/render.h"
#include "sdl_game.h"
#include "sdl_input.h"
#include "shell/game_options.h"
#include "shell/live_game.h"
#include "shell/world_lines.h"

// Turns the arguments into options, prepares the game from them and runs it on SDL; bad options or
// a failed preparation end with exit code 2 before SDL's video starts.
int main(int argc, char** argv) {
    GameOptions options;
    std::string message;
    if (!readGameOptions(std::vector<std::string>(argv + 1, argv + argc), options, message)) {
        std::fprintf(stderr, "kwshooter: %s\n%s", message.c_str(), gameUsageLine().c_str());
        return 2;
    }
    if (!options.answer.empty()) {
        std::fputs(options.answer.c_str(), stdout);
        // Buffered output may fail only when flushed, so the flush decides the exit code.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    GLScene glScene;
    SdlLiveInput live;
    LiveGame game(live, glScene);
    const bool ready = game.prepare(options, message);
    // Printed whether or not preparation succeeded; only ready decides if the game runs.
    if (!message.empty()) std::fprintf(stderr, "kwshooter: %s\n", message.c_str());
    if (!ready) return 2;
    // KWSHOOTER_WORLD_LINES=FILE: a line of the world after each frame, for the
    // end-to-end tests.
    const double frequency = double(live.counterFrequency());
    // This clock divides the raw counter, so its seconds include pauses, unlike live.counter().
    return runWithWorldLines(
        game.host(), [frequency] { return double(sdlCounter()) / frequency; },
        [&game](GameHost& host) { return runGameOnSdl(host, game.drawing(), "kwshooter"); }, "kwshooter");
}
