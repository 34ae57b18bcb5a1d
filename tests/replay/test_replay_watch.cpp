// A replay watched at its pace, as kwplay and the browser page watch one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "replay/frame_capture.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "replay/replay_watch.h"
#include "replay/world_json.h"
#include "tests/world/world_fixture.h"

namespace {

// What reaches the screen: frames begun (each drawing starts with a clear), and
// "Level Complete" drawn.
class Screen : public Scene {
public:
    int clears = 0;
    int levelCompletes = 0;
    void clear() override { ++clears; }
    void levelCompleteText() override { ++levelCompletes; }
};

class ReplayWatchTest : public WorldTest {};

}  // namespace

// On a clock of 1000 ticks a second, a replay of 60 frames a second: each pass
// runs the frames due by then, draws one picture, and the last frame's state is
// kwsim's final line.
TEST_F(ReplayWatchTest, FramesRunOnTimeOnePictureAPassAndTheLastLineIsKwsims) {
    Replay replay;
    replay.frequency = 60;
    replay.steps = {{30, 1, 1u << 3}, {30, 1, 0}};  // half a second walking right, half standing

    std::string expected;
    runReplay(replay, nullptr, [&](const FrameReport& r) {
        expected = worldStateJson(r.frame, frameTime, r.levelComplete, r.gameOver);
    });
    resetWorld();

    FrameCapture capture;
    Screen screen;
    ReplayWatch watch;
    watch.begin(replay, capture, screen);
    scene = &capture;
    initGame();
    EXPECT_EQ(watch.totalFrames(), 60);
    int ends = 0;
    for (int ms = 0; ms <= 1500; ms += 100) {
        const int clearsBefore = screen.clears;
        if (watch.pass(ms, 1000)) ++ends;
        EXPECT_EQ(watch.framesRun(), std::min(60, ms * 60 / 1000)) << "at " << ms << " ms";
        EXPECT_EQ(screen.clears, clearsBefore + 1) << "at " << ms << " ms: one picture a pass";
        if (ms == 1000) {
            EXPECT_EQ(watch.stateLine(), expected);
        }
    }
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(watch.finished());
    EXPECT_EQ(watch.stateLine(), expected) << "the passes after the end ran no frame";
    scene = &noDrawing;
}

// The long winning replay, late by its whole length: one pass runs every frame
// and draws only the last; the passes after it draw the kept picture, "Level
// Complete" included, and run nothing.
TEST_F(ReplayWatchTest, ACatchUpDrawsOnceAndTheLastPictureStays) {
    Replay replay;
    ASSERT_TRUE(loadReplay(LONG_REPLAY_DIR "/win_1200fps.replay", "test", replay));
    FrameCapture capture;
    Screen screen;
    ReplayWatch watch;
    watch.begin(replay, capture, screen);
    scene = &capture;
    initGame();
    EXPECT_FALSE(watch.pass(0, 1));
    EXPECT_TRUE(watch.pass(1000000, 1));
    EXPECT_EQ(watch.framesRun(), watch.totalFrames());
    EXPECT_EQ(screen.clears, 2);
    EXPECT_EQ(screen.levelCompletes, 1);
    EXPECT_FALSE(watch.pass(1000001, 1));
    EXPECT_FALSE(watch.pass(1000002, 1));
    EXPECT_EQ(screen.clears, 4);
    EXPECT_EQ(screen.levelCompletes, 3);
    EXPECT_NE(watch.stateLine().find("\"levelComplete\":true"), std::string::npos);
    scene = &noDrawing;
}
