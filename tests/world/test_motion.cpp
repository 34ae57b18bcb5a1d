#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "world_fixture.h"

using MotionTest = WorldTest;

TEST_F(MotionTest, FreeFlightMovesWithTheOldVelocityThenAdvancesIt) {
    KWcharacter p;
    p.centre = {0, -1};
    p.vel = {1, 2};
    p.update(0.5f);
    // x + v*dt + a*dt^2/2 with every step rounded to float; these values are exact.
    EXPECT_EQ(p.position().x, 0.5f);
    EXPECT_EQ(p.position().y, -9.8f * 0.125f);
    EXPECT_EQ(p.velocity().x, 1.0f);
    EXPECT_EQ(p.velocity().y, 2.0f + -9.8f * 0.5f);
    EXPECT_EQ(p.acc.y, -9.8f);
    EXPECT_EQ(p.bounds().left, float(0.5 - 0.35f));
    EXPECT_EQ(p.bounds().top, float(double(-9.8f * 0.125f) + 0.35f));
}

TEST_F(MotionTest, GravityComesFromTheNewCentreAndTheCentreLineCountsAsLower) {
    struct Case { float y; float gravity; };
    const Case cases[] = {{0.0f, -9.8f}, {1e-30f, 9.8f}, {-1e-30f, -9.8f}, {2.0f, 9.8f}, {-0.0f, -9.8f}};
    for (const Case& c : cases) {
        KWcritter k = critterAt(0, c.y);
        k.acc.y = -c.gravity;
        k.update(0);  // dt 0: nothing moves, the gravity is set again
        EXPECT_EQ(k.position().y, c.y);
        EXPECT_EQ(k.acc.y, c.gravity) << "centre y " << c.y;
    }
}

TEST_F(MotionTest, ContactStopsZeroOnlyMotionTowardTheTouchingSide) {
    struct Case {
        bool above, below, left, right;
        Vec2 v;
        float ay;
        Vec2 vAfterStop;  // the velocity after the stops, before a*dt is added
        bool canJump;
        bool gravityTermSkipped;
    };
    const Case cases[] = {
        // landing on the floor: a stop in the direction of gravity
        {false, true,  false, false, { 0, -1}, -9.8f, {0, 0},  true,  true},
        // the same surface below while moving up: nothing to stop
        {false, true,  false, false, { 0,  1}, -9.8f, {0, 1},  false, false},
        // head against a platform above in the lower half: stopped, but gravity still acts
        {true,  false, false, false, { 0,  1}, -9.8f, {0, 0},  true,  false},
        // standing on the ceiling in the upper half
        {true,  false, false, false, { 0,  1},  9.8f, {0, 0},  true,  true},
        // an exact 0 is left alone and sets nothing
        {true,  true,  false, false, { 0,  0}, -9.8f, {0, 0},  false, false},
        {false, false, true,  false, {-2,  0}, -9.8f, {0, 0},  false, false},
        {false, false, true,  false, { 2,  0}, -9.8f, {2, 0},  false, false},
        {false, false, false, true,  { 2,  0}, -9.8f, {0, 0},  false, false},
        {false, false, false, true,  {-2,  0}, -9.8f, {-2, 0}, false, false},
        // all four: every component zeroed; upward against gravity leaves the gravity term on
        {true,  true,  true,  true,  { 1,  1}, -9.8f, {0, 0},  true,  false},
    };
    const float dt = 0.25f;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        KWcharacter p;
        p.centre = {0, c.ay < 0 ? -2.0f : 2.0f};
        p.vel = c.v;
        p.acc.y = c.ay;
        p.touchAbove = c.above;
        p.touchBelow = c.below;
        p.touchLeft = c.left;
        p.touchRight = c.right;
        const Vec2 start = p.position();
        p.update(dt);
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(p.canJump, c.canJump);
        EXPECT_EQ(p.velocity().x, c.vAfterStop.x);
        EXPECT_EQ(p.velocity().y, c.vAfterStop.y + c.ay * dt);
        EXPECT_EQ(p.position().x, start.x + c.vAfterStop.x * dt);
        const float moved = start.y + c.vAfterStop.y * dt;
        EXPECT_EQ(p.position().y, c.gravityTermSkipped ? moved : moved + c.ay * (dt * dt * 0.5f));
        EXPECT_TRUE(p.touchAbove == c.above && p.touchBelow == c.below);  // update never clears them
    }
}

TEST_F(MotionTest, APlayerRestingOnTheFloorKeepsExactlyTheSameHeight) {
    KWcharacter p;
    const float dt = 1.0f / 60;
    p.centre = {0, -2.45f};
    p.vel = {0, -9.8f * dt};  // what every resting frame leaves behind
    p.touchBelow = true;
    for (int frame = 0; frame < 100; ++frame) {
        p.update(dt);
        ASSERT_EQ(p.position().y, -2.45f) << "frame " << frame;
        ASSERT_EQ(p.velocity().y, -9.8f * dt);
    }
    EXPECT_TRUE(p.canJump);
}

TEST_F(MotionTest, ACritterInTheUpperHalfFallsDownFirstThenTowardTheCeiling) {
    KWcritter c = critterAt(0, 1);
    c.update(0.1f);
    EXPECT_LT(c.position().y, 1.0f);  // the constructor's -9.8 still acts
    EXPECT_EQ(c.acc.y, 9.8f);
    const float y1 = c.position().y;
    const float v1 = c.velocity().y;
    c.update(0.1f);
    EXPECT_EQ(c.velocity().y, v1 + 9.8f * 0.1f);
    EXPECT_GT(c.position().y, y1 + v1 * 0.1f);  // pulled up against its fall
    c.update(0.1f);
    EXPECT_GT(c.velocity().y, 0.0f);
}

TEST_F(MotionTest, ABulletFliesStraightAtItsVelocity) {
    KWbullet b = bulletAt(1, 3, 2.55f, {-3.5f, 0});
    float x = 3;
    for (int i = 0; i < 50; ++i) {
        b.update(0.02f);
        x = x + -3.5f * 0.02f;
        ASSERT_EQ(b.position().x, x);
        ASSERT_EQ(b.position().y, 2.55f);
        ASSERT_EQ(b.velocity().x, -3.5f);
    }
    EXPECT_EQ(b.bounds().left, float(double(x) - 0.025f));
}

// A bullet's box is boxAround's to the bit, for every size and centre: the move
// adds in float only where half of each size is exact in float. The sizes
// include the smallest normal ones and the subnormal ones, whose halves round.
TEST_F(MotionTest, ABulletsBoxIsBoxAroundsToTheBit) {
    const float sizes[] = {0.05f, 0.7f, -0.05f, 0.0f, -0.0f, 0x1p-125f, 0x1.000002p-125f, 0x1p-126f,
                           0x1.000002p-126f, 0x1p-149f, 0x3p-149f, 0x1p-140f, FLT_MAX, INFINITY, NAN};
    const float centres[] = {0.0f, -0.0f, 0x1p-149f, -0x1p-149f, 0x1p-126f, 1.5f, -4.75f, 0.1f,
                             16777216.0f, 1e30f, -1e30f, FLT_MAX, INFINITY, -INFINITY, NAN};
    auto bits = [](Rect r) {
        std::uint32_t out[4];
        std::memcpy(out, &r, sizeof out);
        return std::vector<std::uint32_t>(out, out + 4);
    };
    for (float size : sizes)
        for (float c : centres)
            for (bool across : {true, false}) {
                KWbullet b = bulletAt(0, 0, 0);
                b.width = across ? size : 0.05f;
                b.height = across ? 0.05f : size;
                b.centre = across ? Vec2{c, 2.5f} : Vec2{-3, c};
                b.update(0);
                EXPECT_EQ(bits(b.bounds()), bits(boxAround(b.position(), b.width, b.height)))
                    << "size " << size << " (" << std::hexfloat << size << std::defaultfloat << "), centre " << c
                    << (across ? " across" : " up");
            }
}

TEST_F(MotionTest, TerrainNeverMoves) {
    KWterrain t = piece(-1, 1, -3, -2);
    const Rect before = t.bounds();
    const Vec2 centre = t.position();
    t.update(10);
    EXPECT_EQ(std::memcmp(&before, &t.box, sizeof before), 0);
    EXPECT_EQ(centre.x, t.position().x);
    EXPECT_EQ(centre.y, t.position().y);
}
