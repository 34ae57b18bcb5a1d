// idle_breakdown [FRAMES]: a game left running with nobody at the keys, at 60
// frames a second (kwsim's `repeat FRAMES 16667`): the critters kill the player,
// walk off the corridor and keep firing, so the bullet list only grows. Prints
// the whole world's time over the run beside the time of only moving the same
// bullet-frames, and the ratio of the two (best of 5 each).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "replay/replay_run.h"
#include "world/game.h"
#include "world/world_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 100000;
    Replay idle;
    idle.steps.push_back({frames, 16667, 0});

    // The bullet count of every frame, and the bullets at the end.
    std::vector<std::size_t> counts;
    resetWorld();
    runReplay(idle, nullptr, [&](const FrameReport&) { counts.push_back(bullets.size()); });
    const std::vector<KWbullet> lastBullets = bullets;
    double bulletFrames = 0;
    for (std::size_t n : counts) bulletFrames += double(n);

    double world = 1e9, moving = 1e9;
    for (int round = 0; round < 5; ++round) {
        resetWorld();
        auto start = Clock::now();
        runReplay(idle, nullptr, [](const FrameReport&) {});
        world = std::min(world, secondsSince(start));

        // The same bullet-frames, only moved: frame k moves as many bullets as
        // the world had in frame k.
        std::vector<KWbullet> moved = lastBullets;
        start = Clock::now();
        for (std::size_t n : counts)
            for (std::size_t i = 0; i < n; ++i) moved[i].update(0.016667f);
        moving = std::min(moving, secondsSince(start));
        if (moved[0].centre.x == 12345) std::puts("");  // keeps the moves
    }
    std::printf("%ld frames at 60 frames/s, %zu bullets at the end, %.0f bullet-frames\n", frames,
                lastBullets.size(), bulletFrames);
    std::printf("whole world       %8.3f s  (%.2f ns a bullet-frame)\n", world, 1e9 * world / bulletFrames);
    std::printf("moving them only  %8.3f s  (%.2f ns a bullet-frame)\n", moving, 1e9 * moving / bulletFrames);
    std::printf("ratio             %8.2f    (goal at most 5)\n", world / moving);
    return 0;
}
