/*
 * Drives handlePlayerInput with chosen keys and frame times and checks its effects on the player,
 * the bullets list and playerFireTimer. Keys are read from the shared inputRecord, so each test
 * sets them before the call. One call can steer, fire and jump together, and the tests cover the
 * timing of shots and the condition for a jump as well as the direction tables.
 */
#include "world/keys.h"
#include "world/rules.h"
#include "world_fixture.h"

using PlayerControlTest = WorldTest;

TEST_F(PlayerControlTest, DirectionKeysSetAimSpeedAndShotVelocity) {
    // The aim code is a sum: up 1, down 2, left 10, right 2000, so left with up gives 11 and all
    // four give 2013. Codes holding an opposite pair, and 0, shoot right at {10, 0}; when left and
    // right are both held, right decides the speed.
    struct Case { std::initializer_list<int> keys; int aim; float vx; Vec2 shot; };
    const Case cases[] = {
        {{}, 0, 0, {10, 0}},
        {{vkUp}, 1, 0, {0, 10}},
        {{vkW}, 1, 0, {0, 10}},
        {{vkDown}, 2, 0, {0, -10}},
        {{vkS, vkDown}, 2, 0, {0, -10}},  // both keys of one action count once
        {{vkLeft}, 10, -2.7f, {-10, 0}},
        {{vkA, vkUp}, 11, -2.7f, {-7, 7}},
        {{vkLeft, vkS}, 12, -2.7f, {-7, -7}},
        {{vkRight}, 2000, 2.7f, {10, 0}},
        {{vkD, vkW}, 2001, 2.7f, {7, 7}},
        {{vkRight, vkDown}, 2002, 2.7f, {7, -7}},
        {{vkUp, vkDown}, 3, 0, {10, 0}},
        {{vkLeft, vkRight}, 2010, 2.7f, {10, 0}},
        {{vkLeft, vkUp, vkDown}, 13, -2.7f, {10, 0}},
        {{vkRight, vkUp, vkDown}, 2003, 2.7f, {10, 0}},
        {{vkA, vkD, vkW}, 2011, 2.7f, {10, 0}},
        {{vkA, vkD, vkW, vkS}, 2013, 2.7f, {10, 0}},
    };
    for (const Case& c : cases) {
        // Bullets and the fire timer are shared between cases, so without this reset the count of
        // one bullet would hold only for the first case.
        resetWorld();
        std::vector<int> keys(c.keys);
        keys.push_back(vkControl);
        inputRecord.held.reset();
        for (int k : keys) inputRecord.held.set(std::size_t(k));
        // The sideways speed of 5 must be replaced even with no direction held, where it becomes
        // 0, while the vertical speed must survive.
        player.vel = {5, -1.5f};
        handlePlayerInput(player, 0.5f);
        EXPECT_EQ(player.aimCode, c.aim);
        EXPECT_EQ(player.velocity().x, c.vx) << "aim " << c.aim;
        EXPECT_EQ(player.velocity().y, -1.5f) << "aim " << c.aim;  // no jump: vy kept
        ASSERT_EQ(bullets.size(), 1u) << "aim " << c.aim;
        EXPECT_EQ(bullets[0].velocity().x, c.shot.x) << "aim " << c.aim;
        EXPECT_EQ(bullets[0].velocity().y, c.shot.y) << "aim " << c.aim;
    }
}

TEST_F(PlayerControlTest, AShotStartsAtTheCentreAsASmallPlayerBullet) {
    hold({vkControl});
    player.centre = {1.3f, -2.45f};
    playerFireTimer = 0.3f;  // the float nearest 0.3 is above the double 0.3
    // With a dt of 0 no time is added, so the timer's own value decides whether the shot is due.
    handlePlayerInput(player, 0);
    ASSERT_EQ(bullets.size(), 1u);
    const KWbullet& b = bullets[0];
    EXPECT_EQ(b.owner, 0);
    EXPECT_EQ(b.width, 0.05f);
    EXPECT_EQ(b.height, 0.05f);
    EXPECT_EQ(b.position().x, 1.3f);
    EXPECT_EQ(b.position().y, -2.45f);
    EXPECT_EQ(b.bounds().left, float(double(1.3f) - double(0.025f)));
    EXPECT_EQ(b.bounds().right, float(double(1.3f) + double(0.025f)));
    EXPECT_EQ(b.bounds().bottom, float(double(-2.45f) - double(0.025f)));
    EXPECT_EQ(b.bounds().top, float(double(-2.45f) + double(0.025f)));
    EXPECT_EQ(playerFireTimer, 0.0f);
}

// Five frames add up to 0.35 and the timer then restarts at 0. Carrying the extra 0.05 over would
// bring the second shot forward to frame 9, since 0.05 + 4 * 0.07 = 0.33.
TEST_F(PlayerControlTest, HeldFireShootsOnTheFirstFrameThatPassesThreeTenthsAndDropsTheExcess) {
    hold({vkControl});
    const float dt = 0.07f;  // 0.07 * 4 = 0.28 is not enough, the fifth frame is
    std::vector<int> shotFrames;
    for (int frame = 1; frame <= 15; ++frame) {
        handlePlayerInput(player, dt);
        if (bullets.size() > shotFrames.size()) shotFrames.push_back(frame);
    }
    EXPECT_EQ(shotFrames, (std::vector<int>{5, 10, 15}));
}

TEST_F(PlayerControlTest, TheFireTimerGrowsWithoutCtrlSoALatePressFiresAtOnce) {
    // This adds up to about 1 second, well past the limit, and the timer is not cleared because no
    // shot was made.
    for (int i = 0; i < 100; ++i) handlePlayerInput(player, 0.01f);
    EXPECT_TRUE(bullets.empty());
    hold({vkControl});
    handlePlayerInput(player, 0.001f);
    EXPECT_EQ(bullets.size(), 1u);
}

TEST_F(PlayerControlTest, AJumpGoesAgainstGravityAndNeedsALanding) {
    struct Case { float gravity; bool canJump; float vy; bool canJumpAfter; };
    const Case cases[] = {
        {-9.8f, true, 4.8f, false},
        {9.8f, true, -4.8f, false},
        {0.0f, true, -4.8f, false},
        {-9.8f, false, -1.0f, false},  // not landed: nothing happens
    };
    for (const Case& c : cases) {
        resetWorld();
        hold({vkSpace, vkControl});
        playerFireTimer = 1;
        // Only negative gravity makes the jump go up; 0 is handled like the upper half and gives
        // -4.8. The jump speed replaces the old -1 and is not added to it.
        player.acc.y = c.gravity;
        player.canJump = c.canJump;
        player.vel = {0, -1};
        player.centre = {2, -2};
        handlePlayerInput(player, 0.01f);
        EXPECT_EQ(player.velocity().y, c.vy);
        EXPECT_EQ(player.canJump, c.canJumpAfter);
        ASSERT_EQ(bullets.size(), 1u);  // fire and jump in one call
        EXPECT_EQ(bullets[0].position().y, -2.0f);
    }
}
