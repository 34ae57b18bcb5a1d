#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "replay/replay_run.h"
#include "replay/world_json.h"
#include "world/rules.h"
#include "world_fixture.h"

using CollisionTest = WorldTest;

TEST_F(CollisionTest, BoxesOverlapOnlyWhenARightEdgeAndATopLieStrictlyInside) {
    struct Case { Rect a, b; bool overlap; const char* what; };
    const Case cases[] = {
        {{0, 2, 0, 2}, {1, 3, 1, 3}, true, "corner overlap"},
        {{0, 2, 0, 2}, {0, 2, 0, 2}, false, "identical boxes"},
        {{0, 4, 0, 4}, {1, 4, 1, 2}, false, "equal right edges, one inside the other"},
        {{0, 4, 0, 4}, {1, 2, 1, 4}, false, "equal tops, one inside the other"},
        {{0, 4, 0, 4}, {1, 2, 1, 2}, true, "one strictly inside the other"},
        {{0, 1, 0, 1}, {1, 2, 0, 1}, false, "touching along an edge"},
        {{0, 1, 0, 1}, {1, 2, 0.5f, 1.5f}, false, "touching along an edge, shifted"},
        {{0, 1, 0, 1}, {0.5f, 1.5f, 1, 2}, false, "touching along the top"},
        {{0, 1, 0, 1}, {5, 6, 0, 1}, false, "apart"},
        {{-1, 1, -3, 3}, {-3, 3, -1, 1}, true, "a cross"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boxesOverlap(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(boxesOverlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

TEST_F(CollisionTest, ContactThresholdsDifferForThePlayerAndACritter) {
    // A piece centred at y 0 with height 2: half height 1.
    terrainPieces.push_back(piece(-5, 5, -1, 1));
    const double playerThreshold = double(1.02f) * 2.0 * 0.5;
    struct Case { float dy; bool playerBelow; bool critterBelow; };
    const Case cases[] = {
        {1.0f, false, true},                  // exactly half the height
        {float(playerThreshold), true, true},  // 1.02 times half the height
        {1.015f, false, true},                 // just under 1.02 times: still not for the player
        {0.99f, false, false},                 // inner part: no byte at all
    };
    for (const Case& c : cases) {
        placePlayer(0, c.dy);
        critters.assign(1, critterAt(0, c.dy));
        critters[0].centre = {3, c.dy};
        critters[0].box = boxAround(critters[0].centre, 0.5f, 3.0f);  // reach into the piece
        player.box = boxAround(player.centre, 0.7f, 3.0f);
        critters[0].height = 3.0f;
        resolveCollisions();
        EXPECT_EQ(player.touchBelow, c.playerBelow) << "dy " << c.dy;
        EXPECT_FALSE(player.touchAbove || player.touchLeft || player.touchRight);
        ASSERT_EQ(critters.size(), 1u);
        EXPECT_EQ(critters[0].touchBelow, c.critterBelow) << "dy " << c.dy;
    }
}

TEST_F(CollisionTest, OnePieceCanSetTwoBytesAndBytesOnlyAccumulate) {
    terrainPieces.push_back(piece(0, 2, 0, 2));     // centre (1, 1)
    terrainPieces.push_back(piece(-10, 10, 5, 6));  // far away: overlaps nothing
    player.width = player.height = 2;
    placePlayer(2.5f, 2.5f);  // up and to the right of the first piece's centre
    player.canJump = true;
    player.touchRight = true;  // stale from last frame: cleared
    resolveCollisions();
    EXPECT_TRUE(player.touchBelow);
    EXPECT_TRUE(player.touchLeft);
    EXPECT_FALSE(player.touchAbove);
    EXPECT_FALSE(player.touchRight);
    EXPECT_TRUE(player.canJump);  // never touched by the pass
}

TEST_F(CollisionTest, EmptyWorldStillClearsThePlayersContacts) {
    player.touchAbove = player.touchBelow = player.touchLeft = player.touchRight = true;
    resolveCollisions();
    EXPECT_FALSE(player.touchAbove || player.touchBelow || player.touchLeft || player.touchRight);
    EXPECT_TRUE(player.alive);
}

TEST_F(CollisionTest, ACritterKillsThePlayerEvenWhenShotInTheSameFrame) {
    placePlayer(0, 0);
    critters.push_back(critterAt(0.3f, 0));
    bullets.push_back(bulletAt(0, 0.3f, 0));
    resolveCollisions();
    EXPECT_FALSE(player.alive);
    EXPECT_TRUE(critters.empty());
    EXPECT_EQ(bullets.size(), 1u);  // a hit does not use the bullet up
}

TEST_F(CollisionTest, OnlyCritterBulletsKillThePlayerAndTheyStay) {
    placePlayer(0, 0);
    bullets.push_back(bulletAt(0, 0.1f, 0));
    resolveCollisions();
    EXPECT_TRUE(player.alive);
    bullets.push_back(bulletAt(1, -0.1f, 0));
    resolveCollisions();
    EXPECT_FALSE(player.alive);
    EXPECT_EQ(bullets.size(), 2u);
    resolveCollisions();
    EXPECT_FALSE(player.alive);  // never set back
}

TEST_F(CollisionTest, BulletsReachingTerrainStillHitInTheSameFrame) {
    terrainPieces.push_back(piece(0.9f, 3, -3, 3));
    placePlayer(0.6f, 0);
    bullets.push_back(bulletAt(1, 0.92f, 0));  // overlaps the player and the piece
    critters.push_back(critterAt(-5, 0));
    bullets.push_back(bulletAt(0, -4.8f, 0));  // hits the critter, no terrain
    critters.push_back(critterAt(1.1f, 0));
    bullets.push_back(bulletAt(0, 1.0f, 0));  // hits a critter and the piece
    resolveCollisions();
    EXPECT_FALSE(player.alive);
    EXPECT_TRUE(critters.empty());
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0].position().x, -4.8f);
}

TEST_F(CollisionTest, OneBulletClearsARowOfCrittersAndSurvivorsKeepTheirOrder) {
    critters.push_back(critterAt(10, 0));   // out of the line of fire
    for (int i = 0; i < 3; ++i) critters.push_back(critterAt(0.1f * float(i), 0));
    critters.push_back(critterAt(20, 0));
    critters.push_back(critterAt(0.2f, 0));
    bullets.push_back(bulletAt(0, 0.1f, 0));
    bullets.push_back(bulletAt(0, 0.15f, 0));  // two bullets in one critter remove it once
    placePlayer(-30, 0);
    resolveCollisions();
    ASSERT_EQ(critters.size(), 2u);
    EXPECT_EQ(critters[0].position().x, 10.0f);
    EXPECT_EQ(critters[1].position().x, 20.0f);
    EXPECT_EQ(bullets.size(), 2u);
}

TEST_F(CollisionTest, ABulletAtASeamIsRemovedOnceAndTheNextIsStillTested) {
    terrainPieces.push_back(piece(-1, 1, -1, 1));
    terrainPieces.push_back(piece(1, 3, -1, 1));
    bullets.push_back(bulletAt(0, 1, 0));   // overlaps both pieces
    bullets.push_back(bulletAt(1, 2, 0));   // overlaps the second
    bullets.push_back(bulletAt(1, 9, 0));   // overlaps nothing
    placePlayer(-30, 0);
    resolveCollisions();
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0].position().x, 9.0f);
}

TEST_F(CollisionTest, CrittersGetContactsWithTheirOwnThreshold) {
    terrainPieces.push_back(piece(-5, 5, -3.5f, -2.8f));  // a floor
    KWcritter c = critterAt(0, -2.56f);
    c.canJump = true;
    c.touchLeft = true;  // stale
    critters.push_back(c);
    placePlayer(-30, 0);
    resolveCollisions();
    EXPECT_TRUE(critters[0].touchBelow);
    EXPECT_FALSE(critters[0].touchLeft);
    EXPECT_TRUE(critters[0].canJump);
}

// The pass leaves out the bullets that lie beyond the x range of everything they
// could meet. Whole runs with and without that shortcut must agree on every
// field of every frame: an idle run whose bullets fly out past both ends while
// the critters walk off the left end, one that walks, jumps and fires all along,
// and the long winning run at 1200 frames a second.
TEST_F(CollisionTest, PassingOverUnreachableBulletsChangesNoFrame) {
    std::ifstream longWin(std::string(LONG_REPLAY_DIR) + "/win_1200fps.replay");
    const std::string scripts[] = {
        "repeat 30000 16667\n",
        "repeat 2000 16667 right ctrl\nrepeat 500 16667 right space ctrl up\nrepeat 8000 16667 left ctrl\n",
        std::string(std::istreambuf_iterator<char>(longWin), {}),
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script.substr(0, 40));
        std::istringstream in(script);
        Replay replay;
        int line = 0;
        std::string reason;
        ASSERT_TRUE(parseReplay(in, replay, line, reason)) << reason;
        std::vector<std::string> frames[2];
        std::size_t passedOver = 0;
        for (bool skip : {true, false}) {
            resetWorld();
            skipUnreachableBullets = skip;
            runReplay(replay, nullptr, [&](const FrameReport& f) {
                // All the shortcut could change is who is removed or killed, so
                // every frame shows the counts; every 250th shows every field.
                frames[skip].push_back(f.frame % 250 == 0
                                           ? worldStateJson(f.frame, frameTime, f.levelComplete, f.gameOver)
                                           : std::to_string(bullets.size()) + " " + std::to_string(critters.size()) +
                                                 (player.alive ? " alive" : " dead"));
                if (skip) passedOver += bullets.size() - reachableBulletCount();
            });
        }
        skipUnreachableBullets = true;
        ASSERT_EQ(frames[0].size(), frames[1].size());
        for (std::size_t i = 0; i < frames[0].size(); ++i)
            ASSERT_EQ(frames[1][i], frames[0][i]) << "frame " << i + 1;
        EXPECT_GT(passedOver, 0u) << "no bullet was ever passed over";
    }
}

// The range covers the critters and the player wherever they are, not only the
// corridor: rule 7's critter stands past the end of the floor, and a bullet out
// there still removes it; a critter's bullet beyond the left end still kills a
// player who has walked off that end.
TEST_F(CollisionTest, BulletsBeyondTheCorridorStillMeetWhatIsOutThere) {
    buildLevel();
    critters.push_back(critterAt(43, 1));
    bullets.push_back(bulletAt(0, 43.1f, 1));
    bullets.push_back(bulletAt(1, 60, 0));  // beyond everything
    placePlayer(-9, -5);
    bullets.push_back(bulletAt(1, -9, -5));
    resolveCollisions();
    EXPECT_TRUE(critters.empty());
    EXPECT_FALSE(player.alive);
    EXPECT_EQ(bullets.size(), 3u);
    EXPECT_EQ(reachableBulletCount(), 2u);
}

// A bullet's reach is judged where it is after this frame's move: a critter's
// bullet flying in from beyond the rightmost object meets the player in the
// very frame it crosses into the range, from either side.
TEST_F(CollisionTest, ABulletIsJudgedWhereItsMoveTakesIt) {
    struct Case {
        float startX;
        float velocityX;
    };
    for (const Case c : {Case{1.0f, -10.0f}, Case{-1.0f, 10.0f}}) {
        resetWorld();
        placePlayer(0, 0);
        bullets.push_back(bulletAt(1, c.startX, 0, {c.velocityX, 0}));
        moveBulletsAndResolveCollisions(0.1f);
        ASSERT_EQ(bullets.size(), 1u);
        EXPECT_EQ(bullets[0].position().x, 0.0f);
        EXPECT_FALSE(player.alive) << "a bullet flying in from " << c.startX << " passed through the player";
    }
}

namespace {

// Where a bullet's x edge lies against one end of the covered range, looking
// outward from the range: one float step inside the end, on it, one step beyond,
// infinitely far either way, or NaN.
enum class Edge { backInfinity, in, on, out, outInfinity, nan };

float edgeAt(Edge edge, float end, float outward) {
    switch (edge) {
    case Edge::backInfinity: return -outward;
    case Edge::in: return std::nextafter(end, -outward);
    case Edge::on: return end;
    case Edge::out: return std::nextafter(end, outward);
    case Edge::outInfinity: return outward;
    case Edge::nan: break;
    }
    return NAN;
}

// Every bullet with its box, every critter with its box and contact bytes, and
// the player's, as exact bits.
std::string collisionOutcome() {
    std::ostringstream out;
    out << std::hex;
    auto bits = [&](Rect r) {
        for (float v : {r.left, r.right, r.bottom, r.top}) {
            std::uint32_t b;
            std::memcpy(&b, &v, sizeof b);
            out << ' ' << b;
        }
    };
    auto bytes = [&](const auto& m) {
        out << ' ' << m.touchAbove << m.touchBelow << m.touchLeft << m.touchRight;
    };
    for (const KWbullet& b : bullets) {
        out << "bullet " << b.owner;
        bits(b.bounds());
        out << '\n';
    }
    for (const KWcritter& c : critters) {
        out << "critter";
        bits(c.bounds());
        bytes(c);
        out << '\n';
    }
    out << (player.alive ? "player alive" : "player dead");
    bytes(player);
    return out.str();
}

}  // namespace

// The shortcut passes over a bullet only when both of its x edges lie at or
// beyond one end of what terrain, critters and the player cover. A bullet with
// one edge past an end can still overlap the box that sets it: a critter past
// the floor's end, say. Each end is set in turn by a terrain piece, a critter
// and the player, and each bullet box is tested with the shortcut on and off.
TEST_F(CollisionTest, TheShortcutPassesOverABulletOnlyWithBothEdgesAtOrBeyondAnEnd) {
    enum class Setter { terrain, critter, player };
    struct End { const char* what; Setter setter; bool high; float (*place)(); };
    // A piece covering x 0 to 10; a critter and the player inside it unless
    // they set an end. Everything overlaps y 0, where the bullets fly.
    static auto level = [](float critterX, float playerX) {
        terrainPieces.push_back(piece(0, 10, -1, 1));
        critters.push_back(critterAt(critterX, 0));
        placePlayer(playerX, 0);
    };
    const End ends[] = {
        {"terrain, low end", Setter::terrain, false, [] { level(7, 2); return terrainPieces[0].box.left; }},
        {"terrain, high end", Setter::terrain, true, [] { level(7, 2); return terrainPieces[0].box.right; }},
        {"critter, low end", Setter::critter, false, [] { level(-3, 2); return critters[0].box.left; }},
        {"critter, high end", Setter::critter, true, [] { level(13, 2); return critters[0].box.right; }},
        {"player, low end", Setter::player, false, [] { level(7, -5); return player.box.left; }},
        {"player, high end", Setter::player, true, [] { level(7, 15); return player.box.right; }},
    };
    enum class Span { usual, infinite, nan };
    struct Box {
        Edge inner, outer;  // the x edge toward the range's inside, and the one away from it
        Span y;
        bool passedOver;    // by the shortcut
        bool meetsAtLow, meetsAtHigh;  // overlaps the box that sets the end
    };
    const Box boxes[] = {
        {Edge::in, Edge::in, Span::usual, false, true, true},
        {Edge::in, Edge::on, Span::usual, false, true, false},  // the right edge is the one tested
        {Edge::in, Edge::out, Span::usual, false, true, true},
        {Edge::on, Edge::on, Span::usual, true, false, false},
        {Edge::on, Edge::out, Span::usual, true, false, false},
        {Edge::out, Edge::out, Span::usual, true, false, false},
        {Edge::in, Edge::outInfinity, Span::usual, false, true, true},
        {Edge::on, Edge::outInfinity, Span::usual, true, false, false},
        {Edge::outInfinity, Edge::outInfinity, Span::usual, true, false, false},
        {Edge::backInfinity, Edge::outInfinity, Span::usual, false, true, true},
        {Edge::backInfinity, Edge::outInfinity, Span::infinite, false, true, true},
        {Edge::in, Edge::nan, Span::usual, false, true, false},
        {Edge::on, Edge::nan, Span::usual, false, false, false},
        {Edge::nan, Edge::in, Span::usual, false, false, true},
        {Edge::nan, Edge::out, Span::usual, false, false, false},
        {Edge::nan, Edge::nan, Span::usual, false, false, false},
        {Edge::nan, Edge::nan, Span::nan, false, false, false},
        {Edge::in, Edge::out, Span::nan, false, false, false},
    };
    for (const End& end : ends) {
        for (std::size_t row = 0; row < std::size(boxes); ++row) {
            const Box& box = boxes[row];
            for (int owner : {0, 1}) {
                std::string outcome[2];
                std::size_t tested = 0;
                for (bool skip : {false, true}) {
                    resetWorld();
                    const float at = end.place();
                    const float outward = end.high ? INFINITY : -INFINITY;
                    const float inner = edgeAt(box.inner, at, outward), outer = edgeAt(box.outer, at, outward);
                    KWbullet b = bulletAt(owner, 0, 0);
                    b.box.left = end.high ? inner : outer;
                    b.box.right = end.high ? outer : inner;
                    if (box.y == Span::infinite) b.box.bottom = -INFINITY, b.box.top = INFINITY;
                    if (box.y == Span::nan) b.box.bottom = b.box.top = NAN;
                    bullets.push_back(b);
                    skipUnreachableBullets = skip;
                    resolveCollisions();
                    outcome[skip] = collisionOutcome();
                    tested = reachableBulletCount();
                }
                skipUnreachableBullets = true;
                SCOPED_TRACE(std::string(end.what) + ", box row " + std::to_string(row) + ", owner " +
                             std::to_string(owner));
                EXPECT_EQ(outcome[true], outcome[false]);
                EXPECT_EQ(tested, box.passedOver ? 0u : 1u);
                // With the shortcut off: a piece uses the bullet up, a critter is
                // removed by a player's bullet, the player killed by a critter's.
                const bool meets = end.high ? box.meetsAtHigh : box.meetsAtLow;
                const std::string& got = outcome[false];
                const bool met = end.setter == Setter::terrain   ? got.find("bullet") == std::string::npos
                                 : end.setter == Setter::critter ? got.find("critter") == std::string::npos
                                                                 : got.find("player dead") != std::string::npos;
                const int hitBy = end.setter == Setter::critter ? 0 : 1;
                EXPECT_EQ(met, meets && (end.setter == Setter::terrain || owner == hitBy));
            }
        }
    }
}
