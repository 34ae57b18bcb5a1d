#include <cmath>

#include "recording_scene.h"
#include "replay/frame_capture.h"
#include "world/keys.h"
#include "world_fixture.h"

using FrameStepTest = WorldTest;

TEST_F(FrameStepTest, InitGameSetsTheRenderStateThenReadsTheCounterThenBuildsTheLevel) {
    RecordingScene rec;
    scene = &rec;
    inputRecord.counter = 777;
    EXPECT_TRUE(initGame());
    EXPECT_EQ(rec.log, (std::vector<std::string>{"renderState"}));
    EXPECT_EQ(inputRecord.counterReads, 1);
    EXPECT_EQ(counterAtStart, 777);
    EXPECT_EQ(counterFrequency, 1000000);
    EXPECT_EQ(terrainPieces.size(), 18u);
}

TEST_F(FrameStepTest, OneFrameDrawsAndMeasuresInItsFixedOrder) {
    initGame();
    bullets.push_back(bulletAt(1, 30, 0));
    RecordingScene rec;
    scene = &rec;
    inputRecord.counter = 16667;
    EXPECT_TRUE(stepFrame());
    const std::vector<std::string>& got = rec.log;
    // The scene steps, the 18 pieces in list order, the two new critters, the bullet, the player.
    ASSERT_EQ(got.size(), 7u + 18u + 2u + 1u + 1u);
    const std::vector<std::string> head = {"clear", "backdrop", "reset", "counter", "view 0", "corridor", "centreLine"};
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 7), head);
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(got[7 + i], RecordingScene::number("terrain ", terrainPieces[i].position().x));
    EXPECT_EQ(got[25].rfind("critter 2.96", 0), 0u);  // spawned, thought and moved in this frame
    EXPECT_EQ(got[26].rfind("critter 4.96", 0), 0u);
    EXPECT_EQ(got[27], "bullet 1");
    EXPECT_EQ(got[28], "player");
}

TEST_F(FrameStepTest, TheFirstDtRunsFromTheInitGameReadingAndLaterOnesFromTheLastFrame) {
    inputRecord.frequency = 1000;
    inputRecord.counter = 500;
    initGame();
    inputRecord.counter = 1500;
    stepFrame();
    EXPECT_EQ(frameTime, 1.0f);
    inputRecord.counter = 1516;
    stepFrame();
    EXPECT_EQ(frameTime, float(16.0 / 1000.0));
    // A second initGame (a display-mode switch) does not restart the measurement.
    inputRecord.counter = 3000;
    initGame();
    inputRecord.counter = 3100;
    stepFrame();
    EXPECT_EQ(frameTime, float((3100.0 - 1516.0) / 1000.0));
}

// The tick difference and the division are done in double and rounded once: a
// 1 GHz counter and a frame of 2^24 + 1 ticks (any frame slower than about
// 59.6 fps) would come out one float lower if the ticks were a float first.
TEST_F(FrameStepTest, DtIsTheTickDifferenceOverTheFrequencyRoundedOnce) {
    inputRecord.frequency = 1000000000;
    inputRecord.counter = 5000000000;
    initGame();
    struct Case { std::int64_t ticks; };
    for (const Case& c : {Case{16777217}, Case{20000001}}) {
        inputRecord.counter += c.ticks;
        stepFrame();
        EXPECT_EQ(frameTime, float(double(c.ticks) / 1e9)) << c.ticks << " ticks";
        EXPECT_NE(frameTime, float(c.ticks) / 1e9f) << c.ticks << " ticks: the float way would be the same";
    }
}

TEST_F(FrameStepTest, WithoutACounterEveryFrameHasDtZero) {
    inputRecord.frequency = 0;
    inputRecord.counter = 12345;
    initGame();
    EXPECT_EQ(inputRecord.counterReads, 0);  // not read when the frequency query fails
    const Vec2 start = player.position();
    for (int i = 0; i < 3; ++i) {
        inputRecord.counter += 1000;
        hold({vkRight});
        stepFrame();
        EXPECT_EQ(frameTime, 0.0f);
    }
    EXPECT_EQ(player.position().x, start.x);
    EXPECT_TRUE(std::isfinite(player.position().y));
}

TEST_F(FrameStepTest, ANonPositiveFrequencyCountsAsNoCounter) {
    inputRecord.frequency = 0;
    initGame();
    inputRecord.counter = 100;
    stepFrame();
    EXPECT_EQ(frameTime, 0.0f);
}

TEST_F(FrameStepTest, EndOfFrameRulesUseStrictComparisons) {
    struct Case {
        float x, y;
        bool dead, complete;
    };
    const Case cases[] = {
        {20, -10.0f, false, false},
        {20, std::nextafter(-10.0f, -11.0f), true, false},
        {40.0f, -2, false, false},
        {std::nextafter(40.0f, 41.0f), -2, false, true},
    };
    for (const Case& c : cases) {
        resetWorld();
        for (bool& d : spawnRuleDone) d = true;  // keep critters out of the way
        RecordingScene rec;
        scene = &rec;
        placePlayer(c.x, c.y);
        playFrame(0);
        EXPECT_EQ(!player.alive, c.dead) << c.x << ", " << c.y;
        const bool completeDrawn = !rec.log.empty() && rec.log.back() == "Level Complete";
        EXPECT_EQ(completeDrawn, c.complete) << c.x;
        EXPECT_EQ(player.touchAbove && player.touchBelow && player.touchLeft && player.touchRight, c.complete);
    }
}

TEST_F(FrameStepTest, AfterTheLevelIsCompleteThePlayerNoLongerWalksOrJumps) {
    for (bool& d : spawnRuleDone) d = true;
    placePlayer(40.5f, 0.5f);
    playFrame(0);
    hold({vkRight, vkSpace});
    player.canJump = true;
    playFrame(0.1f);
    EXPECT_EQ(player.position().x, 40.5f);
    EXPECT_EQ(player.velocity().x, 0.0f);  // stopped by the contact bytes, before the move
}

TEST_F(FrameStepTest, TheLeftScreenEdgeIsAWallFromTheNextFrame) {
    for (bool& d : spawnRuleDone) d = true;
    scrollX = 0;
    placePlayer(std::nextafter(-6.2f, -7.0f), 0.5f);
    playFrame(0);
    EXPECT_TRUE(player.touchLeft);
    const float x = player.position().x;
    hold({vkLeft});
    playFrame(0.1f);
    EXPECT_EQ(player.position().x, x);
    // The float -6.2 lies just right of the double -6.2: no wall there yet.
    resetWorld();
    for (bool& d : spawnRuleDone) d = true;
    placePlayer(-6.2f, 0.5f);
    playFrame(0);
    EXPECT_FALSE(player.touchLeft);
    // With the view scrolled: 7.1f - 6.2 in double is 0.89999990, in float
    // 0.90000010. A player at 0.9f is right of the edge, so no wall.
    resetWorld();
    for (bool& d : spawnRuleDone) d = true;
    scrollX = -7.1f;
    placePlayer(0.9f, 0.5f);
    playFrame(0);
    EXPECT_FALSE(player.touchLeft);
    placePlayer(std::nextafter(float(-double(scrollX) - 6.2), -1.0f), 0.5f);
    playFrame(0);
    EXPECT_TRUE(player.touchLeft);
}

TEST_F(FrameStepTest, TheViewScrollsByThePlayersStepOncePastTheThreshold) {
    for (bool& d : spawnRuleDone) d = true;
    hold({vkRight});
    placePlayer(0.5f, 0.5f);
    // After the move the player is past 0.5: the view follows by vx * dt in double.
    playFrame(0.1f);
    EXPECT_EQ(scrollX, float(0.0 - double(2.7f) * double(0.1f)));
    // A step too small to move the player's x: on the threshold nothing scrolls,
    // one ulp past it the view follows.
    const float tinyDt = 1e-9f;
    for (float x : {0.5f, std::nextafter(0.5f, 1.0f)}) {
        resetWorld();
        for (bool& d : spawnRuleDone) d = true;
        placePlayer(x, 0.5f);
        playFrame(tinyDt);
        ASSERT_EQ(player.position().x, x);
        EXPECT_EQ(scrollX, x > 0.5f ? float(-double(2.7f) * double(tinyDt)) : 0.0f);
    }
}

TEST_F(FrameStepTest, CompleteAndDeadInOneFrameDrawsBothTextsGameOverLast) {
    for (bool& d : spawnRuleDone) d = true;
    RecordingScene rec;
    scene = &rec;
    placePlayer(41, -12);
    hold({vkRight});
    player.touchRight = false;
    playFrame(0.01f);
    ASSERT_GE(rec.log.size(), 2u);
    EXPECT_EQ(rec.log[rec.log.size() - 2], "Level Complete");
    EXPECT_EQ(rec.log.back(), "Game Over");
    EXPECT_EQ(scrollX, float(15.0 - double(2.7f) * double(0.01f)));
}

TEST_F(FrameStepTest, ADeadPlayerIsStillMovedAndCrittersStillAct) {
    initGame();
    player.alive = false;
    hold({vkRight, vkControl});
    playerFireTimer = 1;
    for (int i = 0; i < 10; ++i) playFrame(0.02f);
    EXPECT_GT(player.position().x, -4.75f);
    EXPECT_EQ(bullets.size(), 1u);
    EXPECT_EQ(critters.size(), 2u);
    EXPECT_LT(critters[0].position().x, 3.0f);
}

// The collision pass passes over bullets that lie beyond everything they could
// meet, and where the player and the critters are is where this frame's motion
// has taken them: a player walking into a critter's bullet, a critter walking
// into a player's, each from outside the bullet's x range a frame before.
TEST_F(FrameStepTest, BulletsMeetThePlayerAndCrittersWhereThisFramesMotionTookThem) {
    struct Case { const char* what; bool critterWalks; };
    for (const Case& c : {Case{"the player walks right", false}, Case{"a critter walks left", true}}) {
        resetWorld();
        for (bool& d : spawnRuleDone) d = true;
        if (c.critterWalks) {
            hold({});
            placePlayer(30, 0);
            critters.push_back(critterAt(0, 0));           // left edge -0.25, then -0.47
            bullets.push_back(bulletAt(0, -0.4f, 0));
        } else {
            hold({vkRight});
            placePlayer(0, 0);                             // right edge 0.35, then 0.62
            bullets.push_back(bulletAt(1, 0.5f, 0));
        }
        playFrame(0.1f);
        EXPECT_TRUE(critters.empty()) << c.what;
        EXPECT_EQ(player.alive, c.critterWalks) << c.what;
        EXPECT_EQ(bullets.size(), 1u) << c.what;
    }
}

// The bullets go to the scene in one step, the whole list in its order, as the
// collision pass left it (the bullet in the piece is gone). A frame kept by a
// FrameCapture draws again with the same steps.
TEST_F(FrameStepTest, TheSceneGetsTheWholeBulletListInOneStep) {
    for (bool& d : spawnRuleDone) d = true;
    terrainPieces.push_back(piece(0, 2, -1, 1));
    placePlayer(-30, 0);
    for (float x : {5.0f, 1.0f, 6.0f, 7.0f, 8.0f}) bullets.push_back(bulletAt(x == 6 || x == 8 ? 0 : 1, x, 0));
    RecordingScene rec;
    FrameCapture capture;
    capture.target = &rec;
    scene = &capture;
    capture.clear();
    playFrame(0);
    const std::vector<std::string> expected = {"clear", "terrain 1", "bullet 1", "bullet 0", "bullet 1", "bullet 0",
                                               "player"};
    EXPECT_EQ(rec.log, expected);
    EXPECT_EQ(rec.bulletSteps, 1);

    RecordingScene again;
    capture.drawInto(again);
    EXPECT_EQ(again.log, expected);
    EXPECT_EQ(again.bulletSteps, 1);
}
