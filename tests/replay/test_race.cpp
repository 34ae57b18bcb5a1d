// A race against a ghost: the ghost worked out with the world's own code,
// drawn where it stood at the player's world time, its end marked, and the
// splits at the platforms and the end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "replay/ghost.h"
#include "replay/race.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "tests/world/world_fixture.h"

namespace {

// What a race asks its scene for in each frame: the ghost (or its mark) and the player's box.
class RaceSpy : public Scene {
public:
    struct Frame {
        enum { none, box, mark } ghost = none;
        Rect ghostBox{}, playerBox{};
        bool died = false, player = false, levelComplete = false, gameOver = false;
        std::vector<std::pair<std::string, RaceTextPlace>> texts;
    };
    std::vector<Frame> frames;

    void clear() override { frames.emplace_back(); }
    void ghost(const Rect& box) override { frames.back().ghost = Frame::box, frames.back().ghostBox = box; }
    void ghostEnd(const Rect& box, bool died) override {
        frames.back().ghost = Frame::mark, frames.back().ghostBox = box, frames.back().died = died;
    }
    void character(const KWcharacter& p) override { frames.back().player = true, frames.back().playerBox = p.box; }
    void levelCompleteText() override { frames.back().levelComplete = true; }
    void gameOverText() override { frames.back().gameOver = true; }
    void raceText(const char* text, RaceTextPlace place) override { frames.back().texts.emplace_back(text, place); }
};

bool same(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Replay replayOf(const std::string& path) {
    Replay replay;
    EXPECT_TRUE(loadReplay(path.c_str(), "test", replay)) << path;
    return replay;
}

const std::string replays = LONG_REPLAY_DIR "/..";

// Every frame of a replay run with the race in the drawing, each frame drawn.
std::vector<RaceSpy::Frame> race(const Replay& replay, Race& race) {
    RaceSpy spy;
    race.target = &spy;
    race.start();
    runReplay(replay, &race, [&](const FrameReport& r) { race.afterFrame(r.levelComplete, r.gameOver); }, true);
    return spy.frames;
}

class RaceTest : public WorldTest {};

}  // namespace

// Raced against itself, the ghost stands exactly on the player at every frame
// until its run ends, its mark takes its place from the frame that ends it
// (in the player's box of that frame, to the bit), and every difference is 0. The winning
// runs at 60 and 144 frames a second, two deaths, a fall, and frames of 0
// ticks (several frames at one time: the ghost shows the latest of them,
// where nothing has moved) before a fall through the floor. A recording that
// stops with its run going is below.
TEST_F(RaceTest, ARecordingRacedAgainstItselfStandsOnThePlayer) {
    struct Case { const char* file; Ghost::End end; };
    const Case cases[] = {
        {"/win.replay", Ghost::End::completed},           {"/ghosts/win_144fps.replay", Ghost::End::completed},
        {"/critter_touch.replay", Ghost::End::died},      {"/critter_bullet.replay", Ghost::End::died},
        {"/fall.replay", Ghost::End::died},               {"/dt_zero_and_stall.replay", Ghost::End::died},
    };
    for (const Case& c : cases) {
        const Replay replay = replayOf(replays + c.file);
        Ghost ghost;
        std::string why;
        ASSERT_TRUE(ghost.workOut(replay, why)) << c.file;
        EXPECT_EQ(ghost.end(), c.end) << c.file;
        Race raced(ghost);
        const std::vector<RaceSpy::Frame> frames = race(replay, raced);
        ASSERT_GE((long long)frames.size(), ghost.frames()) << c.file;
        const long long last = ghost.frames();  // the frame that ends the ghost's run
        for (long long f = 1; f <= (long long)frames.size(); ++f) {
            const RaceSpy::Frame& seen = frames[std::size_t(f - 1)];
            ASSERT_TRUE(seen.player) << c.file << " frame " << f;
            if (f < last) {
                ASSERT_EQ(seen.ghost, RaceSpy::Frame::box) << c.file << " frame " << f;
                ASSERT_TRUE(same(seen.ghostBox, seen.playerBox)) << c.file << " frame " << f;
            } else {
                ASSERT_EQ(seen.ghost, RaceSpy::Frame::mark) << c.file << " frame " << f;
                ASSERT_TRUE(same(seen.ghostBox, ghost.endBox())) << c.file << " frame " << f;
                EXPECT_EQ(seen.died, c.end == Ghost::End::died) << c.file;
                if (f == last) {
                    ASSERT_TRUE(same(seen.ghostBox, seen.playerBox)) << c.file << " frame " << f;
                }
            }
        }
        for (std::size_t s = 0; s < splitCount; ++s) {
            EXPECT_EQ(raced.playerSplits().passed(s), ghost.splits().passed(s)) << c.file << " split " << s;
            if (ghost.splits().passed(s)) {
                EXPECT_EQ(raced.playerSplits().at(s), ghost.splits().at(s)) << c.file;
            }
        }
        // Once a split is passed, every frame says the difference, 0: in the
        // corner, or under the end-of-game text it drew.
        bool passedOne = false;
        for (const RaceSpy::Frame& seen : frames)
            for (const auto& [text, place] : seen.texts) {
                passedOne = true;
                EXPECT_EQ(text, "0.000s") << c.file;
                EXPECT_EQ(place, seen.gameOver        ? RaceTextPlace::underGameOver
                                 : seen.levelComplete ? RaceTextPlace::underLevelComplete
                                                      : RaceTextPlace::corner) << c.file;
            }
        EXPECT_EQ(passedOne, ghost.splits().passed(0)) << c.file;
        resetWorld();
    }
}

// At the player's world time the ghost is at its last frame at or before it:
// at 144 frames a second against a ghost of 60, each of the player's frames
// shows the ghost frame whose time is the greatest not after its own.
TEST_F(RaceTest, TheGhostIsDrawnAtItsLastFrameAtOrBeforeThePlayersTime) {
    const Replay slow = replayOf(replays + "/win.replay");
    std::vector<Rect> boxes{player.box};  // the ghost's states: the start, then each frame's
    runReplay(slow, nullptr, [&](const FrameReport&) { boxes.push_back(player.box); });
    resetWorld();
    Ghost ghost;
    std::string why;
    ASSERT_TRUE(ghost.workOut(slow, why));
    ASSERT_EQ(ghost.frames(), 998) << "the winning replay completes the level at its 998th frame";

    struct Case { double seconds; long long frame; Ghost::Seen seen; };
    const Case cases[] = {
        {0, 0, Ghost::Seen::box},                   {1.0 / 144, 0, Ghost::Seen::box},
        {1.0 / 60, 1, Ghost::Seen::box},            {5.0 / 144, 2, Ghost::Seen::box},
        {12.0 / 144, 5, Ghost::Seen::box},          {997.0 / 60, 997, Ghost::Seen::box},
        {997.5 / 60, 997, Ghost::Seen::box},        {998.0 / 60, 998, Ghost::Seen::mark},
        {2000.0 / 60, 998, Ghost::Seen::mark},
    };
    for (const Case& c : cases) {
        Rect box;
        EXPECT_EQ(ghost.at(c.seconds, box), c.seen) << c.seconds;
        EXPECT_TRUE(same(box, boxes[std::size_t(c.frame)])) << c.seconds << " s: not the box of frame " << c.frame;
    }

    // A recording that stops with its run still going: its last frame, then nothing.
    Replay cut = slow;
    cut.steps.resize(10);
    ASSERT_TRUE(ghost.workOut(cut, why));
    EXPECT_EQ(ghost.end(), Ghost::End::stopped);
    Rect box;
    EXPECT_EQ(ghost.at(ghost.endSeconds(), box), Ghost::Seen::box);
    EXPECT_TRUE(same(box, boxes[std::size_t(ghost.frames())]));
    EXPECT_EQ(ghost.at(ghost.endSeconds() + 1e-9, box), Ghost::Seen::nothing);

    // Nothing to race in a recording without frames; the world is left at its start either way.
    EXPECT_FALSE(ghost.workOut(Replay{}, why));
    EXPECT_EQ(why, "it holds no frame to race (the file is empty, or holds comments alone)");
    EXPECT_EQ(ticksRun, 0);
    EXPECT_TRUE(terrainPieces.empty());
}

// The places are the centres of the sixteen platforms, in x order; a run
// passes each at the first frame it stands beyond it alive, several in one
// frame if it gets that far; the end only with Level Complete alive.
TEST_F(RaceTest, SplitsAreTheWorldsTimesAtThePlatformsAndTheEnd) {
    inputRecord.frequency = 60;
    initGame();
    const SplitPlaces places = platformPlaces();
    ASSERT_EQ(terrainPieces.size(), platformSplits + 2);
    for (std::size_t i = 0; i + 1 < platformSplits; ++i) EXPECT_LT(places[i], places[i + 1]);
    EXPECT_EQ(places.front(), -0.19999969f);
    EXPECT_EQ(places.back(), 36.9f);

    // Given none, a run takes the level's places after its first frame, and
    // keeps them through a new game (the world reset, its level not yet built).
    Splits level;
    KWcharacter at;
    at.alive = true;
    at.centre.x = 0.6f;
    level.afterFrame(at, false, 2);
    EXPECT_TRUE(level.passed(1));
    EXPECT_FALSE(level.passed(2));
    resetWorld();
    EXPECT_NE(platformPlaces(), places);
    level.clear();
    EXPECT_FALSE(level.passed(0));
    EXPECT_EQ(level.places(), places);

    struct Step { float x; bool alive, completed; double seconds; };
    struct Case { const char* what; std::vector<Step> steps; std::vector<double> expected; };
    const double n = NAN;
    const Case cases[] = {
        {"past the first two", {{-1, true, false, 1}, {0.6f, true, false, 2}},
         {2, 2, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n}},
        {"exactly on a centre is not past it", {{-0.19999969f, true, false, 1}, {-0.1f, true, false, 3}},
         {3, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n}},
        {"dead", {{10, false, false, 1}}, {n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n}},
        {"back and forth: the first time", {{1, true, false, 1}, {-5, true, false, 2}, {1, true, false, 3}},
         {1, 1, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n}},
        {"the end", {{40.5f, true, false, 1}, {40.5f, true, true, 2}, {40.5f, true, true, 3}},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        Splits splits(places);
        KWcharacter p;
        for (const Step& s : c.steps) {
            p.centre.x = s.x;
            p.alive = s.alive;
            splits.afterFrame(p, s.completed, s.seconds);
        }
        for (std::size_t s = 0; s < splitCount; ++s) {
            if (std::isnan(c.expected[s]))
                EXPECT_FALSE(splits.passed(s)) << c.what << ", split " << s;
            else
                EXPECT_EQ(splits.at(s), c.expected[s]) << c.what << ", split " << s;
        }
    }
}

// Differences as a race shows them: signed, to the millisecond; what is level
// to the millisecond has no sign.
TEST_F(RaceTest, DifferencesAreSignedTexts) {
    struct Case { double value; int decimals; bool sign; const char* text; };
    const Case cases[] = {
        {0, 3, true, "0.000"},          {0.0416667, 3, true, "+0.042"},  {-1.25, 3, true, "-1.250"},
        {0.0004, 3, true, "0.000"},     {-0.0004, 3, true, "0.000"},     {12.3456, 3, true, "+12.346"},   {-0.19999969, 2, false, "-0.20"},
        {3, 0, false, "3"},              {16.633333333, 6, false, "16.633333"},
        {-0.048611, 6, true, "-0.048611"}, {INFINITY, 3, true, "+inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedText(c.value, c.decimals, c.sign), c.text) << c.value;
    EXPECT_EQ(differenceText(-0.25), "-0.250s");
}
