// The archive's rules without the server: names, keys, and what verification
// makes of recordings (the frame-time bounds of the main board exactly at
// their edges).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runs/keys.h"
#include "runs/limits.h"
#include "runs/names.h"
#include "replay/replay_script.h"
#include "runs/verify.h"

namespace {

std::string winningRun() {
    std::ifstream in(std::string(KW_SOURCE_DIR) + "/tests/replays/win.replay");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct NameCase {
    const char* what;
    std::string name;
    bool valid;
};

TEST(RunsNames, Table) {
    const NameCase cases[] = {
        {"plain", "Ada", true},
        {"markup is only text", "<b>Ada</b>", true},
        {"32 two-byte characters", std::string(32 * 2, '\0'), true},  // filled below
        {"33 characters", std::string(33, 'x'), false},
        {"32 characters", std::string(32, 'x'), true},
        {"empty", "", false},
        {"space at the start", " Ada", false},
        {"space at the end", "Ada ", false},
        {"space inside", "Ada L", true},
        {"tab", "A\tda", false},
        {"NUL", std::string("A\0da", 4), false},
        {"DEL", "A\x7f" "da", false},
        {"C1 control", "A\xc2\x85" "da", false},
        {"line separator", "A\xe2\x80\xa8" "da", false},
        {"direction override", "A\xe2\x80\xae" "da", false},
        {"overlong slash", "A\xc0\xaf", false},
        {"surrogate", "A\xed\xa0\x80", false},
        {"past U+10FFFF", "A\xf4\x90\x80\x80", false},
        {"cut-off sequence", "A\xe2\x82", false},
        {"four-byte character", "A\xf0\x9f\x8e\xae", true},
    };
    for (NameCase c : cases) {
        if (std::string(c.what) == "32 two-byte characters") {
            c.name.clear();
            for (int i = 0; i < 32; ++i) c.name += "\xc3\xa9";
        }
        EXPECT_EQ(validName(c.name), c.valid) << c.what;
    }
}

TEST(RunsKeys, RandomUrlSafeAndHashed) {
    const std::string a = newKey(), b = newKey();
    EXPECT_NE(a, b);
    EXPECT_TRUE(looksLikeKey(a));
    EXPECT_FALSE(looksLikeKey(a.substr(1)));
    EXPECT_FALSE(looksLikeKey(a.substr(1) + "="));
    EXPECT_EQ(keyHash(a).size(), 64u);
    EXPECT_TRUE(sameHash(keyHash(a), keyHash(a)));
    EXPECT_FALSE(sameHash(keyHash(a), keyHash(b)));
    // SHA-256 of "abc", the standard's own example.
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(RunsVerify, TheWinningRun) {
    const Verdict v = verifyRecording(winningRun());
    ASSERT_TRUE(v.accepted) << v.error;
    EXPECT_TRUE(v.mainBoard) << v.mainBoardRefusal;
    EXPECT_EQ(v.frequency, 60);
    EXPECT_EQ(v.ticks, v.completionFrame);  // one tick a frame
    EXPECT_LT(v.completionFrame, v.frames);
    EXPECT_EQ(v.timeNs, v.ticks * 1000000000 / 60);
    // The same run spelled otherwise is the same recording; one frame more before
    // the end is another.
    const std::string respelled = "# a comment\n" + winningRun() + "\n\n";
    EXPECT_EQ(verifyRecording(respelled).hash, v.hash);
    EXPECT_EQ(verifyRecording(winningRun() + "repeat 5 1\n").hash, v.hash);  // past the completing frame
    // On a clock twice as fine the run plays the same and is another recording.
    Replay replay;
    std::string message;
    std::istringstream in(winningRun());
    ASSERT_TRUE(readReplay(in, replay, message));
    std::string finer = replayFrequencyLine(120);
    for (ReplayStep step : replay.steps) {
        step.ticks *= 2;
        finer += replayStepLine(step);
    }
    const Verdict f = verifyRecording(finer);
    ASSERT_TRUE(f.accepted) << f.error;
    EXPECT_EQ(f.timeNs, v.timeNs);
    EXPECT_EQ(f.finalLine, v.finalLine);
    EXPECT_NE(f.hash, v.hash);
}

// The winning run's frames are 1/60 s: the bounds take a frame exactly at them.
TEST(RunsVerify, MainBoardBoundsAreExact) {
    struct Bound {
        const char* limit;
        int value;
        bool main;
    };
    const Bound bounds[] = {
        {"slowest_frames_per_second=60", 60, true},   {"slowest_frames_per_second=61", 61, false},
        {"fastest_frames_per_second=60", 60, true},   {"fastest_frames_per_second=59", 59, false},
    };
    std::string error;
    for (const Bound& b : bounds) {
        ASSERT_TRUE(setLimit(b.limit, error)) << error;
        const Verdict v = verifyRecording(winningRun());
        EXPECT_TRUE(v.accepted);
        EXPECT_EQ(v.mainBoard, b.main) << b.limit << ": " << v.mainBoardRefusal;
        ASSERT_TRUE(setLimit("slowest_frames_per_second=20", error));
        ASSERT_TRUE(setLimit("fastest_frames_per_second=1000", error));
    }
    EXPECT_FALSE(setLimit("frames=0", error));
    EXPECT_FALSE(setLimit("no_such_limit=3", error));
    EXPECT_FALSE(setLimit("frames=12x", error));
}

}  // namespace
