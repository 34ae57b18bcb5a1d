// The record-and-watch host: a game recorded from its live records is the
// stream of those records, and it says when a frame completes the level alive.
#include <gtest/gtest.h>

#include <string>

#include "replay/ghost.h"
#include "replay/race.h"
#include "replay/replay_cursor.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "replay/run_host.h"
#include "replay/world_json.h"
#include "tests/world/world_fixture.h"

namespace {

// Live input that plays back whatever the test sets.
class SetInput : public LiveInput {
public:
    VirtualKeys held;
    std::int64_t now = 0;
    std::int64_t frequency = 60;
    std::int64_t counterFrequency() override { return frequency; }
    std::int64_t counter() override { return now; }
    VirtualKeys keysHeld() override { return held; }
};

// A screen that counts the race's steps.
class RaceCount : public Scene {
public:
    long long ghosts = 0, texts = 0;
    void ghost(const Rect&) override { ++ghosts; }
    void ghostEnd(const Rect&, bool) override { ++ghosts; }
    void raceText(const char*, RaceTextPlace) override { ++texts; }
};

class RunHostTest : public WorldTest {};

}  // namespace

// The winning replay's keys and ticks fed as live records to a recorded game:
// the recording reads back as the same frames, the host names the first frame
// that completes the level alive (kwsim's first levelComplete line), and the
// state line at the end is kwsim's last; all of it the same in a race, whose
// ghost is drawn in every frame and whose differences are the runner's.
TEST_F(RunHostTest, ARecordedGameIsItsRecordsAndKnowsWhenItCompletes) {
    Replay replay;
    ASSERT_TRUE(loadReplay(LONG_REPLAY_DIR "/../win.replay", "test", replay));

    long long firstComplete = 0;
    std::string last;
    runReplay(replay, nullptr, [&](const FrameReport& r) {
        if (r.levelComplete && !r.gameOver && firstComplete == 0) firstComplete = r.frame;
        last = worldStateJson(r.frame, frameTime, r.levelComplete, r.gameOver);
    });
    ASSERT_GT(firstComplete, 0) << "the winning replay never completes the level";
    resetWorld();

    // Raced against the run at 144 frames a second: the same recording, and
    // the race the runner's.
    Replay fast;
    ASSERT_TRUE(loadReplay(LONG_REPLAY_DIR "/../ghosts/win_144fps.replay", "test", fast));
    Ghost ghost;
    std::string why;
    ASSERT_TRUE(ghost.workOut(fast, why));
    Race runnersRace(ghost);
    runReplay(replay, &runnersRace, [&](const FrameReport& r) { runnersRace.afterFrame(r.levelComplete, r.gameOver); });
    resetWorld();

    const Ghost* const ghosts[] = {nullptr, &ghost};
    for (const Ghost* racing : ghosts) {
        SCOPED_TRACE(racing ? "racing a ghost" : "no ghost");
        resetWorld();
        SetInput live;
        live.frequency = replay.frequency;
        RaceCount screen;
        RunHost host(live, screen);
        host.raceAgainst(racing);
        std::string recording;
        host.recordGame([&](const std::string& line) { recording += line; });
        scene = &host.drawing();
        host.beforeInit();
        initGame();

        long long hostComplete = 0;
        for (ReplayCursor cursor(replay); !cursor.atEnd();) {
            const ReplayStep& step = cursor.next();
            live.held = replayKeysHeld(step.keyMask);
            live.now += step.ticks;
            ASSERT_TRUE(host.frame());
            if (host.latestFrameCompletes() && hostComplete == 0) hostComplete = host.framesRun();
        }
        EXPECT_EQ(hostComplete, firstComplete);
        EXPECT_EQ(host.stateLine(), last);

        Replay again;
        std::string message;
        ASSERT_TRUE(readReplay(std::string_view(recording), again, message)) << message;
        EXPECT_EQ(again.frequency, replay.frequency);
        ReplayCursor a(replay), b(again);
        for (; !a.atEnd() && !b.atEnd();) {
            const ReplayStep& x = a.next();
            const ReplayStep& y = b.next();
            ASSERT_EQ(x.ticks, y.ticks) << "frame " << a.framesRun();
            ASSERT_EQ(x.keyMask, y.keyMask) << "frame " << a.framesRun();
        }
        EXPECT_TRUE(a.atEnd() && b.atEnd()) << "the recording holds " << b.framesRun() << " frames of " << a.framesRun();
        EXPECT_EQ(screen.ghosts, racing ? host.framesRun() : 0) << "a ghost or its mark in each frame";
        EXPECT_EQ(screen.texts > 0, racing != nullptr);
        if (racing) {
            EXPECT_EQ(host.race()->differences(), runnersRace.differences());
        }
    }
}

// Only a frame that shows "Level Complete" with the player alive completes the
// run: a player who dies in the frame that carries it past the finish (here a
// critter's bullet where it stands) sees both texts, and the run is over
// without being one to rank, as it is for a death short of the finish.
TEST_F(RunHostTest, AFrameThatKillsThePlayerPastTheFinishDoesNotComplete) {
    struct Case {
        const char* what;
        float playerX;
        bool bulletOnPlayer;
        bool completes, endsGame;
    };
    const Case cases[] = {
        {"alive past the finish", 41, false, true, true},
        {"killed past the finish", 41, true, false, true},
        {"killed short of the finish", 0, true, false, true},
        {"alive short of the finish", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetWorld();
        SetInput live;
        Scene screen;
        RunHost host(live, screen);
        host.recordGame([](const std::string&) {});
        scene = &host.drawing();
        host.beforeInit();
        initGame();
        placePlayer(c.playerX, 0);
        if (c.bulletOnPlayer) bullets.push_back(bulletAt(1, c.playerX, 0));
        live.now += 1;
        ASSERT_TRUE(host.frame());
        EXPECT_EQ(player.alive, !c.bulletOnPlayer);
        EXPECT_EQ(host.latestFrameCompletes(), c.completes);
        EXPECT_EQ(host.latestFrameEndsGame(), c.endsGame);
    }
}
