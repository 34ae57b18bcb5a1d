// idle_breakdown [FRAMES] [SCRIPT...]: the whole world's time over a game beside
// a floor of only moving the same bullet-frames in plain float arrays, and the
// ratio of the two (best of 5 each, the two measured in turn). First a game left
// running with nobody at the keys at 60 frames a second (kwsim's `repeat FRAMES
// 16667`): the critters kill the player, walk off the corridor and keep firing,
// so the bullet list only grows. Then each replay script given (the benchmark
// script passes a seeded random game, kwrandom 1 100000 60). The goals: the
// idle game at most 1.5 times its floor, a played one at most 1.8 times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plain_floor.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "world/game.h"
#include "world/world_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void breakdown(const char* name, const Replay& replay, double goal) {
    // The bullet count and dt of every frame, and the bullets at the end.
    std::vector<std::size_t> counts;
    std::vector<float> dts;
    resetWorld();
    runReplay(replay, nullptr, [&](const FrameReport&) {
        counts.push_back(bullets.size());
        dts.push_back(frameTime);
    });
    const std::vector<KWbullet> lastBullets = bullets;
    double bulletFrames = 0;
    for (std::size_t n : counts) bulletFrames += double(n);

    double world = 1e9, floor = 1e9, check = 0;
    bool same = true;
    for (int round = 0; round < 5; ++round) {
        resetWorld();
        auto start = Clock::now();
        runReplay(replay, nullptr, [](const FrameReport&) {});
        world = std::min(world, secondsSince(start));

        // Frame k moves as many bullets as the world had after frame k, by its dt.
        PlainBullets plain(lastBullets);
        start = Clock::now();
        for (std::size_t k = 0; k < counts.size(); ++k) plain.move(counts[k], dts[k]);
        floor = std::min(floor, secondsSince(start));
        check += plain.sum();
        same = same && plain.sameAsTheWorld();
    }
    const double perBulletFrame = bulletFrames > 0 ? 1e9 / bulletFrames : 0;
    std::printf("%s: %zu frames, %zu bullets at the end, %.0f bullet-frames\n", name, counts.size(),
                lastBullets.size(), bulletFrames);
    std::printf("  whole world        %8.3f s  (%.2f ns a bullet-frame)\n", world, world * perBulletFrame);
    std::printf("  plain-array floor  %8.3f s  (%.2f ns a bullet-frame)\n", floor, floor * perBulletFrame);
    std::printf("  ratio              %8.2f    (goal at most %.1f)%s\n", world / floor, goal, check == 12345 ? " " : "");
    if (!same) std::printf("  the floor's boxes are not the world's: its figure does not count\n");
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 100000;
    Replay idle;
    idle.steps.push_back({frames, 16667, 0});
    breakdown("idle at 60 frames/s", idle, 1.5);
    for (int i = 2; i < argc; ++i) {
        Replay replay;
        if (!loadReplay(argv[i], "idle_breakdown", replay)) return 2;
        breakdown(argv[i], replay, 1.8);
    }
    return 0;
}
