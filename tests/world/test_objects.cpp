/*
 * Checks what the constructors of the player, critter, bullet and terrain leave in their fields,
 * and that a critter keeps its state when a vector shifts it or it is copied. The start values are
 * compared as exact floats, because later motion builds on them and a difference of one float step
 * would carry on into later frames.
 */
#include "world_fixture.h"

using ObjectsTest = WorldTest;

TEST_F(ObjectsTest, PlayerStartsWithItsExactStartValues) {
    const KWcharacter p;
    EXPECT_EQ(p.position().x, -4.75f);
    EXPECT_EQ(p.position().y, -0.3499302f);
    // The centre lies about 0.00007 above -0.35, so adding half the height, 0.35, puts the top
    // edge at 6.979704e-05 instead of 0.
    EXPECT_NE(p.position().y, -0.35f);
    EXPECT_EQ(p.bounds().left, -5.1f);
    EXPECT_EQ(p.bounds().right, -4.4f);
    EXPECT_EQ(p.bounds().bottom, -0.6999302f);
    EXPECT_EQ(p.bounds().top, 6.979704e-05f);
    EXPECT_GT(p.bounds().top, 0.0f);  // just above the centre line, yet falling down
    EXPECT_EQ(p.acc.y, -9.8f);
    EXPECT_EQ(p.acc.x, 0.0f);
    EXPECT_EQ(p.velocity().x, 0.0f);
    EXPECT_EQ(p.velocity().y, 0.0f);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.aimCode, 2000);
    EXPECT_EQ(p.width, 0.7f);
    EXPECT_EQ(p.height, 0.7f);
    EXPECT_FALSE(p.canJump || p.touchAbove || p.touchBelow || p.touchLeft || p.touchRight);
}

TEST_F(ObjectsTest, CritterAndBulletConstructorsGiveTheirStartValues) {
    const KWcritter c;
    EXPECT_EQ(c.position().x, 7.55f);
    EXPECT_EQ(c.position().y, 6.979704e-05f);
    EXPECT_EQ(c.bounds().left, 7.2000003f);
    EXPECT_EQ(c.bounds().right, 7.9f);
    EXPECT_EQ(c.bounds().bottom, -0.6999302f);
    EXPECT_EQ(c.bounds().top, 0.7000698f);
    EXPECT_EQ(c.height, 1.4f);
    EXPECT_EQ(c.width, 0.7f);
    EXPECT_EQ(c.acc.y, -9.8f);
    EXPECT_EQ(c.fireTimer, 0.0f);
    EXPECT_FALSE(c.canJump || c.touchAbove || c.touchBelow || c.touchLeft || c.touchRight);

    // The constructor sets only the owner from its argument; place and size equal the player's
    // start values, so code that fires a shot has to set both itself.
    const KWbullet b{1.0f};
    EXPECT_EQ(b.owner, 1);
    EXPECT_EQ(b.position().x, -4.75f);
    EXPECT_EQ(b.position().y, -0.3499302f);
    EXPECT_EQ(b.bounds().top, 6.979704e-05f);
    EXPECT_EQ(b.width, 0.7f);
    EXPECT_EQ(b.height, 0.7f);
    EXPECT_EQ(KWbullet{0.0f}.owner, 0);
    EXPECT_EQ(KWbullet{1.9f}.owner, 1);  // truncated toward zero
}

TEST_F(ObjectsTest, DefaultTerrainIsPlacedByThePlacementRule) {
    const KWterrain t;
    EXPECT_EQ(t.position().x, 6.1000004f);
    EXPECT_NE(t.position().x, 6.1f);
    EXPECT_EQ(t.bounds().left, 5.4000006f);
    EXPECT_EQ(t.bounds().right, 6.8f);
    // Either side is accepted here: the centre is 0.35 in from a wall at 3.5 or -3.5, which gives
    // 3.15 or -3.15.
    const float y = t.floorSide ? -3.15f : 3.15f;
    EXPECT_EQ(t.position().y, y);
    EXPECT_EQ(t.bounds().bottom, float(double(y) - 0.35f));
    EXPECT_EQ(t.bounds().top, float(double(y) + 0.35f));
}

TEST_F(ObjectsTest, RemovingTheFirstOfThreeMovesTheOthersForwardWithAllTheirFields) {
    std::vector<KWcritter> list;
    for (int i = 0; i < 3; ++i) {
        KWcritter c = critterAt(float(i), -1);
        c.fireTimer = 0.5f * float(i);
        c.vel = {float(i), -float(i)};
        // Only the last critter has its flags set, so after the erase they must turn up at index
        // 1; flags left behind in their old slot would fail the checks.
        c.canJump = c.touchLeft = (i == 2);
        list.push_back(c);
    }
    list.erase(list.begin());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].position().x, 1.0f);
    EXPECT_EQ(list[0].fireTimer, 0.5f);
    EXPECT_FALSE(list[0].canJump);
    EXPECT_EQ(list[1].position().x, 2.0f);
    EXPECT_EQ(list[1].fireTimer, 1.0f);
    EXPECT_EQ(list[1].velocity().y, -2.0f);
    EXPECT_TRUE(list[1].canJump && list[1].touchLeft);
}

TEST_F(ObjectsTest, ACopiedCritterKeepsItsStateAndStillMovesAsACritter) {
    KWcritter c = critterAt(1, -1);
    c.fireTimer = 1.5f;
    c.vel = {-2.2f, 3};
    c.touchBelow = true;
    KWcritter copy = c;
    EXPECT_EQ(copy.fireTimer, 1.5f);
    EXPECT_TRUE(copy.touchBelow);
    KWobject& asObject = copy;
    asObject.update(0.1f);  // through the virtual slot: the critter's own motion
    // Both objects start from equal state and get the same dt, so exact equality holds only if the
    // call through the base reference ran the same motion.
    c.update(0.1f);
    EXPECT_EQ(copy.position().x, c.position().x);
    EXPECT_EQ(copy.position().y, c.position().y);
    EXPECT_EQ(copy.velocity().y, c.velocity().y);
}
