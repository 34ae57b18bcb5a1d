// A replay against a real clock: which frames run when, and which is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/replay_pacer.h"

namespace {

// Every catch-up of one pacer: the clock's reading, then the frames it ran as
// "ticks" for an undrawn frame and "ticks*" for a drawn one.
struct Catch {
    double elapsed;
    std::vector<std::string> ran;
};

void expectPacing(const Replay& replay, const std::vector<Catch>& catches) {
    ReplayPacer pacer(replay);
    for (const Catch& c : catches) {
        std::vector<std::string> ran;
        const bool any = pacer.catchUp(c.elapsed, [&](const ReplayStep& step, bool drawn) {
            ran.push_back(std::to_string(step.ticks) + (drawn ? "*" : ""));
        });
        EXPECT_EQ(ran, c.ran) << "at " << c.elapsed << " s";
        EXPECT_EQ(any, !c.ran.empty()) << "at " << c.elapsed << " s";
    }
    EXPECT_TRUE(pacer.finished());
}

}  // namespace

TEST(ReplayPacer, AFrameRunsOnceTheClockReachesItsTimeAndNotBefore) {
    Replay r;
    r.frequency = 1000;
    r.steps = {{1, 10, 0}, {1, 20, 0}, {1, 5000, 0}, {1, 1, 0}};
    expectPacing(r, {
        {0.0, {}},
        {0.009, {}},
        {0.010, {"10*"}},          // exactly on time
        {0.029, {}},
        {0.030, {"20*"}},
        // A long frame (the game minimised for 5 s): the world moves at the end
        // of the pause, not at its start.
        {0.031, {}},
        {5.029, {}},
        {5.030, {"5000*"}},
        {9.0, {"1*"}},
        {10.0, {}},               // past the end nothing runs
    });
}

// Frames of no ticks at the start are due at once, on the watch's first pass:
// a recording whose first frames measured nothing still starts.
TEST(ReplayPacer, FramesOfNoTicksAtTheStartAreDueAtOnce) {
    Replay r;
    r.frequency = 1000;
    r.steps = {{2, 0, 0}, {1, 10, 0}};
    expectPacing(r, {{0.0, {"0", "0*"}}, {0.010, {"10*"}}});
}

TEST(ReplayPacer, CatchingUpRunsEveryDueFrameAndDrawsOnlyTheLast) {
    // 1200 frames a second, shown at 60: twenty frames a catch-up, one drawn.
    Replay fast;
    fast.frequency = 1200;
    fast.steps = {{40, 1, 0}};
    std::vector<std::string> twenty(19, "1");
    twenty.push_back("1*");
    expectPacing(fast, {{1.0 / 60, twenty}, {2.0 / 60, twenty}});

    // Late by three frames of a repeat and one of the next step.
    Replay late;
    late.frequency = 100;
    late.steps = {{3, 1, 0}, {2, 2, 1}};
    expectPacing(late, {{0.05, {"1", "1", "1", "2*"}}, {0.07, {"2*"}}});
}
