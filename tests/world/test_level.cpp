/*
 * Pins the terrain table as the game builds it, comparing floats with exact equality so that a
 * change in rounding or in the order of the arithmetic fails a test. The first two tests call
 * buildLevel, which fills the shared terrainPieces, then check the placement formula and chosen
 * edges; the last one goes through initGame.
 */
#include "world/rules.h"
#include "world_fixture.h"

using LevelTest = WorldTest;

TEST_F(LevelTest, EveryPieceObeysThePlacementRelationsExactly) {
    buildLevel();
    ASSERT_EQ(terrainPieces.size(), 18u);
    for (std::size_t i = 0; i < terrainPieces.size(); ++i) {
        const KWterrain& t = terrainPieces[i];
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const double halfW = double(t.width) / 2, halfH = double(t.height) / 2;
        // Computed in double and rounded to float once: column 2 starts at -6.5 + 14 = 7.5, and
        // half the width is added to reach the centre.
        EXPECT_EQ(t.position().x, float(-6.5 + 7 * double(t.startColumn) + halfW));
        EXPECT_EQ(t.position().y, float(t.floorSide ? -3.5 + double(t.wallOffset) : 3.5 - double(t.wallOffset)));
        // The edges come from the already rounded centre, so a left edge can miss its column start
        // by one float step, as 7.4999995 does for 7.5.
        EXPECT_EQ(t.bounds().left, float(double(t.position().x) - halfW));
        EXPECT_EQ(t.bounds().right, float(double(t.position().x) + halfW));
        EXPECT_EQ(t.bounds().bottom, float(double(t.position().y) - halfH));
        EXPECT_EQ(t.bounds().top, float(double(t.position().y) + halfH));
        EXPECT_EQ(t.floorSide, i % 2 == 0);
        EXPECT_EQ(t.floorSide, t.position().y < 0);
        EXPECT_EQ(t.height, 0.7f);
    }
}

TEST_F(LevelTest, TheTableKeepsItsOffByAnUlpValues) {
    buildLevel();
    const KWterrain& floor = terrainPieces.front();
    EXPECT_EQ(floor.bounds().left, -6.5f);
    EXPECT_EQ(floor.bounds().right, 41.534f);
    EXPECT_EQ(floor.bounds().top, -2.8000002f);
    EXPECT_EQ(terrainPieces[1].bounds().bottom, 2.8000002f);
    EXPECT_EQ(terrainPieces[2].bounds().bottom, -2.7999997f);
    EXPECT_NE(terrainPieces[2].bounds().bottom, floor.bounds().top);  // the steps float 2^-21 above the floor
    EXPECT_EQ(double(terrainPieces[2].bounds().bottom) - double(floor.bounds().top), 0x1p-21);
    EXPECT_EQ(terrainPieces[8].bounds().left, 7.4999995f);
    EXPECT_NE(terrainPieces[8].bounds().left, 7.5f);
    EXPECT_EQ(terrainPieces[4].position().x, -0.19999969f);
    EXPECT_EQ(terrainPieces[4].bounds().right, 1.9000005f);
    EXPECT_EQ(terrainPieces[5].bounds().left, -0.20000017f);
    EXPECT_EQ(terrainPieces[15].bounds().left, 31.999998f);
    EXPECT_EQ(terrainPieces[12].bounds().right, terrainPieces[10].bounds().right);  // flush at 22.9
    const KWterrain& last = terrainPieces.back();
    EXPECT_EQ(last.bounds().left, 35.5f);
    EXPECT_EQ(last.bounds().right, 38.300003f);
}

TEST_F(LevelTest, ANewContextDoesNotBuildTheLevelTwice) {
    initGame();
    initGame();
    // A second initGame that appended the table again would leave 36 pieces.
    EXPECT_EQ(terrainPieces.size(), 18u);
}
