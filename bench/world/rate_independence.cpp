// How much the motion depends on the frame rate: a standing jump's apex and the
// time to walk (jumping up the steps) from the start to x = 0, replayed with
// kwsim's runner at several frame rates.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "world/game.h"
#include "world/world_state.h"

namespace {

Replay parse(const std::string& text) {
    std::istringstream in(text);
    Replay replay;
    int line = 0;
    std::string reason;
    if (!parseReplay(in, replay, line, reason)) std::fprintf(stderr, "line %d: %s\n", line, reason.c_str());
    return replay;
}

// One second on the floor, one frame with Space, two seconds more.
double jumpApex(int fps) {
    resetWorld();
    const Replay r = parse("frequency " + std::to_string(fps) + "\nrepeat " + std::to_string(fps) +
                           " 1\nframe 1 space\nrepeat " + std::to_string(2 * fps) + " 1\n");
    double rest = 0, apex = -1e9;
    runReplay(r, nullptr, [&](const FrameReport& f) {
        if (f.frame == fps) rest = player.position().y;
        if (f.frame > fps) apex = std::max(apex, double(player.position().y));
    });
    return apex - rest;
}

double timeToZero(int fps) {
    resetWorld();
    const Replay r = parse("frequency " + std::to_string(fps) + "\nrepeat " + std::to_string(3 * fps) + " 1 right space\n");
    double seconds = NAN;
    runReplay(r, nullptr, [&](const FrameReport& f) {
        if (std::isnan(seconds) && player.position().x >= 0) seconds = double(f.frame) / fps;
    });
    return seconds;
}

}  // namespace

int main() {
    const int rates[] = {30, 60, 144, 1000, 5000};
    std::vector<double> apexes, times;
    std::printf("%8s %12s %14s\n", "fps", "jump apex", "start to x=0");
    for (int fps : rates) {
        apexes.push_back(jumpApex(fps));
        times.push_back(timeToZero(fps));
        std::printf("%8d %12.5f %12.4f s\n", fps, apexes.back(), times.back());
    }
    auto spread = [](const std::vector<double>& v) {
        double lo = v[0], hi = v[0];
        for (double x : v) lo = std::min(lo, x), hi = std::max(hi, x);
        return hi - lo;
    };
    std::printf("spread   %12.5f %12.4f s   (exact apex 4.8^2 / (2 * 9.8) = %.5f)\n", spread(apexes), spread(times),
                4.8 * 4.8 / (2 * 9.8));
    return 0;
}
