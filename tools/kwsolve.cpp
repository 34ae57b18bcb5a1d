// kwsolve: searches for key presses that take the player to the end of the level
// alive, and prints them as a replay script for kwsim. A developer tool: it is
// how the committed winning replay was found.
//
// A beam search over short segments of frames at a fixed frame rate: every kept
// state is continued with each candidate key set, the dead are dropped, and the
// states furthest to the right are kept.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "world/input_record.h"
#include "world/game.h"
#include "world/world_state.h"

namespace {

// Bits of replayKeys: up 0, down 1, left 2, right 3, ctrl 8, space 9.
constexpr unsigned kUp = 1u << 0, kDown = 1u << 1, kLeft = 1u << 2, kRight = 1u << 3;
constexpr unsigned kCtrl = 1u << 8, kSpace = 1u << 9;
const unsigned candidates[] = {
    kRight,         kRight | kCtrl,         kRight | kSpace,        kRight | kSpace | kCtrl,
    0,              kCtrl,                  kSpace,                 kLeft,
    kLeft | kSpace, kRight | kUp | kCtrl,   kRight | kDown | kCtrl, kUp | kCtrl,
};

struct Candidate {
    WorldSnapshot world;
    std::vector<unsigned> segments;  // the key set of every segment so far
    double score = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int framesPerSecond = argc > 1 ? std::atoi(argv[1]) : 60;
    const int segmentFrames = argc > 2 ? std::atoi(argv[2]) : 6;
    const std::size_t beamWidth = argc > 3 ? std::size_t(std::atoi(argv[3])) : 300;
    const unsigned seed = argc > 4 ? unsigned(std::atoi(argv[4])) : 1;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(0, 0.01);

    inputRecord.frequency = framesPerSecond;
    initGame();
    std::vector<Candidate> beam{{takeSnapshot(), {}, 0}};

    for (int round = 0; round < 100000; ++round) {
        std::vector<Candidate> next;
        for (const Candidate& c : beam) {
            for (unsigned keys : candidates) {
                restoreSnapshot(c.world);
                holdReplayKeys(keys);
                for (int f = 0; f < segmentFrames && player.alive; ++f) {
                    inputRecord.counter = lastCounter + 1;
                    stepFrame();
                }
                if (!player.alive) continue;
                Candidate n{takeSnapshot(), c.segments, 0};
                n.segments.push_back(keys);
                n.score = player.position().x + jitter(random);
                if (player.position().x > 40) {
                    std::printf("# Completes the level alive: %d frames per second, found by kwsolve %d %d %zu %u\n",
                                framesPerSecond, framesPerSecond, segmentFrames, beamWidth, seed);
                    std::fputs(replayFrequencyLine(framesPerSecond).c_str(), stdout);
                    for (unsigned mask : n.segments)
                        std::fputs(replayStepLine({segmentFrames, 1, mask}).c_str(), stdout);
                    std::fputs(replayStepLine({30, 1, 0}).c_str(), stdout);
                    return 0;
                }
                next.push_back(std::move(n));
            }
        }
        if (next.empty()) {
            std::fprintf(stderr, "kwsolve: every state died after %d segments\n", round);
            return 1;
        }
        std::sort(next.begin(), next.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        if (next.size() > beamWidth) next.resize(beamWidth);
        beam = std::move(next);
        if (round % 20 == 0) std::fprintf(stderr, "segment %d: best x %.2f\n", round, beam.front().score);
    }
    return 1;
}
