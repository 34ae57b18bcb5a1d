/*
 * Moves the player along x and checks which spawn rules fire and which critters they append.
 * spawnCritters looks at the player's current centre, skips rules already marked in spawnRuleDone
 * and marks those it fires, so the outcome depends on the order of the calls within a test. The
 * fixture's reset brings the flags and the critter list back to their start before each test.
 */
#include <cmath>
#include <string>

#include "world/rules.h"
#include "world_fixture.h"

using SpawnTest = WorldTest;

namespace {

// Character i stands for spawnRuleDone[i], so "10110000" means that the rules at index 0, 2 and 3
// have fired.
std::string doneFlags() {
    std::string s;
    for (bool d : spawnRuleDone) s += d ? '1' : '0';
    return s;
}

}  // namespace

TEST_F(SpawnTest, TheFirstCallAddsTheTwoStartCritters) {
    spawnCritters(player, critters);
    ASSERT_EQ(critters.size(), 2u);
    EXPECT_EQ(critters[0].position().x, 3.0f);
    EXPECT_EQ(critters[0].position().y, -1.0f);
    EXPECT_EQ(critters[1].position().x, 5.0f);
    EXPECT_EQ(critters[1].position().y, 1.0f);
    const Rect b = critters[1].bounds();
    EXPECT_EQ(b.left, 4.75f);
    EXPECT_EQ(b.right, 5.25f);
    EXPECT_EQ(b.bottom, 0.75f);
    EXPECT_EQ(b.top, 1.25f);
    EXPECT_EQ(critters[1].width, 0.5f);
    EXPECT_EQ(critters[1].height, 0.5f);
    EXPECT_EQ(critters[1].acc.y, -9.8f);  // the constructor's, until its first update
    EXPECT_EQ(critters[1].fireTimer, 0.0f);
    EXPECT_FALSE(critters[1].canJump);
    EXPECT_EQ(doneFlags(), "10000000");
}

TEST_F(SpawnTest, WalkingRightFiresTheRulesAtTheirCrossings) {
    // Steps share one world, so done holds the flags gathered so far, while newCritterXs lists
    // only what this step adds, in rule order: at 19.5 index 4 adds 33 before index 7 adds 27.
    struct Step { float px; const char* done; std::vector<float> newCritterXs; };
    const Step walk[] = {
        {-4.75f, "10000000", {3, 5}},
        {3.0f, "10000000", {}},    // bounds are exclusive
        {3.01f, "11000000", {10}},
        {10.0f, "11000000", {}},   // exactly 10: neither rule 2 nor rules 3 and 4
        {10.5f, "11110000", {19, 17}},
        {19.0f, "11110000", {}},
        {19.5f, "11111001", {33, 27}},
        {28.5f, "11111101", {37}},
        {33.5f, "11111111", {43}},
        {5.0f, "11111111", {}},    // walking back through a range fires nothing again
        {20.0f, "11111111", {}},
    };
    for (const Step& s : walk) {
        const std::size_t before = critters.size();
        player.centre.x = s.px;
        spawnCritters(player, critters);
        EXPECT_EQ(doneFlags(), s.done) << "px " << s.px;
        ASSERT_EQ(critters.size() - before, s.newCritterXs.size()) << "px " << s.px;
        for (std::size_t i = 0; i < s.newCritterXs.size(); ++i)
            EXPECT_EQ(critters[before + i].position().x, s.newCritterXs[i]);
    }
    // The two start critters plus 1 + 2 + 2 + 1 + 1 from the later steps.
    EXPECT_EQ(critters.size(), 9u);
}

TEST_F(SpawnTest, ARangeCrossedWithinOneFrameFiresOnlyWhenThePlayerComesBack) {
    player.centre.x = 2;
    spawnCritters(player, critters);
    // Only the position at the call counts, not the path since the last one, so the skipped rule
    // stays open and can still fire at 9.
    player.centre.x = 12;  // jumped over rule 2's range (3, 10)
    spawnCritters(player, critters);
    EXPECT_EQ(doneFlags(), "10110000");
    player.centre.x = 9;
    spawnCritters(player, critters);
    EXPECT_EQ(doneFlags(), "11110000");
    EXPECT_EQ(critters.back().position().x, 10.0f);
}

// Each rule's upper bound is exclusive on its own, also before the rule has
// fired: a player that arrives exactly on the bound fires nothing, one just
// below it fires the rule.
TEST_F(SpawnTest, AnUpperBoundIsExclusiveBeforeItsRuleHasFired) {
    struct Case { int rule; float below; float critterX; };
    const Case cases[] = {{1, 10, 10}, {2, 19, 19}, {3, 17, 17}, {4, 33, 33}, {5, 37, 37}, {6, 43, 43}, {7, 27, 27}};
    for (const Case& c : cases) {
        for (bool onTheBound : {true, false}) {
            SCOPED_TRACE("rule " + std::to_string(c.rule) + (onTheBound ? " on its bound" : " below it"));
            critters.clear();
            // The other rules are marked done because ranges overlap: just below 17 the rule at
            // index 2, which ends at 19, would add a critter too. The rule number here is the
            // array index, one less than in the comments above.
            for (int r = 0; r < 8; ++r) spawnRuleDone[r] = r != c.rule;
            // The largest float below the bound, which leaves no value untested between firing and
            // not firing.
            player.centre.x = onTheBound ? c.below : std::nextafter(c.below, 0.0f);
            spawnCritters(player, critters);
            EXPECT_EQ(spawnRuleDone[c.rule], !onTheBound);
            ASSERT_EQ(critters.size(), onTheBound ? 0u : 1u);
            if (!onTheBound) {
                EXPECT_EQ(critters[0].position().x, c.critterX);
            }
        }
    }
}
