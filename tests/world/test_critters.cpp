/*
 * Calls critterThink on a lone critter, with no collision pass or move, so contact bytes, gravity
 * and timer are set by hand and shots are read from the shared bullets list.
 */
#include "world/rules.h"
#include "world_fixture.h"

using CritterTest = WorldTest;

TEST_F(CritterTest, WalksLeftAndJumpsAgainstGravityWhenBlockedAfterALanding) {
    struct Case { bool touchLeft, canJump; float gravity; float vy; bool canJumpAfter; };
    // The jump goes against the sign of gravity, and zero gravity gives -4.8 like the positive
    // row.
    const Case cases[] = {
        {true, true, -9.8f, 4.8f, false},
        {true, true, 9.8f, -4.8f, false},
        {true, true, 0.0f, -4.8f, false},
        {true, false, -9.8f, 0.5f, false},   // blocked but not landed since the last jump
        {false, true, -9.8f, 0.5f, true},    // landed but not blocked
    };
    for (const Case& c : cases) {
        KWcritter k = critterAt(3, -1);
        k.touchLeft = c.touchLeft;
        k.canJump = c.canJump;
        k.acc.y = c.gravity;
        // The 7 must be overwritten, while 0.5 must survive without a jump: thinking adds no
        // gravity to the velocity.
        k.vel = {7, 0.5f};
        critterThink(k, 0.01f);
        EXPECT_EQ(k.velocity().x, -2.2f);
        EXPECT_EQ(k.velocity().y, c.vy);
        EXPECT_EQ(k.canJump, c.canJumpAfter);
    }
}

TEST_F(CritterTest, FiresLeftOnlyOnceTheTimerIsAboveTwo) {
    KWcritter k = critterAt(3, -1.25f);
    k.fireTimer = 1.5f;
    critterThink(k, 0.5f);  // exactly 2: not yet
    EXPECT_TRUE(bullets.empty());
    EXPECT_EQ(k.fireTimer, 2.0f);
    // Floats just above 2 lie about 2.4e-7 apart, so this small step still lifts the timer past 2.
    critterThink(k, 1e-6f);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(k.fireTimer, 0.0f);
    const KWbullet& b = bullets[0];
    EXPECT_EQ(b.owner, 1);
    EXPECT_EQ(b.position().x, 3.0f);
    EXPECT_EQ(b.position().y, -1.25f);
    EXPECT_EQ(b.velocity().x, -3.5f);
    EXPECT_EQ(b.velocity().y, 0.0f);
    EXPECT_EQ(b.bounds().left, float(3.0 - double(0.025f)));
    EXPECT_EQ(b.bounds().top, float(-1.25 + double(0.025f)));
}

// The timer is set to 0, not lowered by 2, so the 998 left over fires nothing more.
TEST_F(CritterTest, AHugeStepFiresOneShotAndRestartsTheTimerAtZero) {
    KWcritter k = critterAt(3, -1);
    critterThink(k, 1000);
    EXPECT_EQ(bullets.size(), 1u);
    EXPECT_EQ(k.fireTimer, 0.0f);
}
