// The archive's rules without the server: names, keys, and what verification
// makes of recordings (the frame-time bounds of the main board exactly at
// their edges).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runs/fair_play.h"
#include "runs/keys.h"
#include "runs/limits.h"
#include "replay/replay_script.h"
#include "runs/names.h"
#include "runs/verify.h"

namespace {

std::string sourceFile(const std::string& path) {
    std::ifstream in(std::string(KW_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string winningRun() { return sourceFile("tests/replays/win.replay"); }

struct NameCase {
    const char* what;
    std::string name;
    const char* refusal;  // nullptr: valid
};

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(RunsNames, WhatIsRefused) {
    const NameCase cases[] = {
        {"plain", "Ada", nullptr},
        {"markup is only text", "<b>Ada</b>", nullptr},
        {"32 two-byte characters", repeated("\xc3\xa9", 32), nullptr},
        {"32 characters", std::string(32, 'x'), nullptr},
        {"33 characters", std::string(33, 'x'), "1 to 32 characters"},
        {"empty", "", "1 to 32 characters"},
        {"space inside", "Ada L", nullptr},
        {"emoji with a joiner", "Ada \xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb", nullptr},
        {"Japanese with Latin", "\xe5\xb1\xb1\xe7\x94\xb0Taro", nullptr},
        {"Greek alone", "\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7", nullptr},
        {"space at the start", " Ada", "start or end (U+0020"},
        {"space at the end", "Ada ", "start or end"},
        {"no-break space at the end", "Ada\xc2\xa0", "U+00A0 NO-BREAK SPACE"},
        {"ideographic space at the start", "\xe3\x80\x80" "Ada", "U+3000 IDEOGRAPHIC SPACE"},
        {"no-break space inside", "Ada\xc2\xa0L", "plain space"},
        {"two spaces", "Ada  L", "two spaces"},
        {"zero-width space inside", "A\xe2\x80\x8b" "da", "U+200B ZERO WIDTH SPACE"},
        {"left-to-right mark", "Ada\xe2\x80\x8e", "U+200E LEFT-TO-RIGHT MARK"},
        {"tag character", "Ada\xf3\xa0\x81\x81", "invisible"},
        {"Hangul filler alone", "\xe3\x85\xa4", "U+3164 HANGUL FILLER"},
        {"zero-width space alone", "\xe2\x80\x8b", "invisible"},
        {"Braille blank alone", "\xe2\xa0\x80", "shows nothing"},
        {"Cyrillic A among Latin", "\xd0\x90" "da", "mixes the Cyrillic and Latin scripts"},
        {"private use", "Ada\xee\x80\x80", "no font shows"},
        {"tab", "A\tda", "control"},
        {"NUL", std::string("A\0da", 4), "control"},
        {"DEL", "A\x7f" "da", "control"},
        {"C1 control", "A\xc2\x85" "da", "control"},
        {"line separator", "A\xe2\x80\xa8" "da", "control"},
        {"direction override", "A\xe2\x80\xae" "da", "control"},
        {"byte-order mark", "\xef\xbb\xbf" "Ada", "invisible"},
        {"overlong slash", "A\xc0\xaf", "not UTF-8"},
        {"surrogate", "A\xed\xa0\x80", "not UTF-8"},
        {"past U+10FFFF", "A\xf4\x90\x80\x80", "not UTF-8"},
        {"cut-off sequence", "A\xe2\x82", "not UTF-8"},
        {"four-byte character", "A\xf0\x9f\x8e\xae", nullptr},
    };
    for (const NameCase& c : cases) {
        const NameCheck check = checkName(c.name);
        EXPECT_EQ(check.valid, c.refusal == nullptr) << c.what << ": " << check.refusal;
        if (c.refusal) {
            EXPECT_NE(check.refusal.find(c.refusal), std::string::npos) << c.what << ": " << check.refusal;
        }
    }
}

// Names a reader cannot tell apart share a skeleton; names a reader tells
// apart do not. NFC is the form kept.
TEST(RunsNames, LookAlikesShareASkeleton) {
    const std::pair<std::string, std::string> same[] = {
        {"Ada", "ADA"},
        {"Ada", "\xef\xbc\xa1\xef\xbd\x84\xef\xbd\x81"},  // fullwidth
        {"Adele", "Ade1e"},
        {"Ad\xc3\xa9", "Ade\xcc\x81"},                         // precomposed and combining
        {"rn", "m"},
    };
    for (const auto& [a, b] : same) {
        const NameCheck x = checkName(a), y = checkName(b);
        ASSERT_TRUE(x.valid && y.valid) << a << " / " << b << ": " << x.refusal << y.refusal;
        EXPECT_EQ(x.skeleton, y.skeleton) << a << " / " << b;
    }
    EXPECT_NE(checkName("Ada").skeleton, checkName("Ida").skeleton);
    EXPECT_NE(checkName("Ada").skeleton, checkName("Ada L").skeleton);
    EXPECT_EQ(checkName("Ade\xcc\x81").name, "Ad\xc3\xa9");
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

Replay parsed(const std::string& text) {
    Replay replay;
    std::string message;
    EXPECT_TRUE(readReplay(std::string_view(text), replay, message)) << message;
    return replay;
}

std::string rescaled(const std::string& text, std::int64_t k) {
    const Replay replay = parsed(text);
    std::string out = replayFrequencyLine(replay.frequency * k);
    for (ReplayStep step : replay.steps) {
        step.ticks *= k;
        out += replayStepLine(step);
    }
    return out;
}

std::int64_t framesOf(const Replay& replay) {
    std::int64_t n = 0;
    for (const ReplayStep& step : replay.steps) n += step.frames;
    return n;
}

TEST(RunsVerify, TheWinningRun) {
    const Verdict v = verifyRecording(winningRun());
    ASSERT_TRUE(v.accepted) << v.error;
    EXPECT_TRUE(v.mainBoard) << v.mainBoardRefusal;
    EXPECT_EQ(v.frequency, 60);
    EXPECT_EQ(v.ticks, v.completionFrame);  // one tick a frame
    // Verification stops at the completing frame: the recording's last 30
    // frames are neither run nor kept.
    EXPECT_EQ(v.frames, v.completionFrame);
    EXPECT_GT(framesOf(parsed(winningRun())), v.completionFrame + 30);
    EXPECT_EQ(framesOf(parsed(v.recording)), v.completionFrame);
    EXPECT_EQ(verifyRecording(v.recording).finalLine, v.finalLine);
    EXPECT_EQ(v.timeNs, v.ticks * 1000000000 / 60);
}

// A run is what the world saw, frame by frame: the time step it measured
// and the keys held. Spelling, grouping, the clock's scale and what follows
// the completing frame make no other run; one key more on one frame does.
TEST(RunsVerify, TheSameRunIsOneRun) {
    const Verdict v = verifyRecording(winningRun());
    ASSERT_TRUE(v.accepted) << v.error;
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string text;
        bool same;
    } cases[] = {
        {"comments and blank lines", "# a comment\n" + winningRun() + "\n\n", true},
        {"a byte-order mark, as Notepad saves", byteOrderMark + winningRun(), true},
        {"frames past the completing one", winningRun() + "repeat 5 1\nrepeat 300000 1 ctrl\n", true},
        {"a clock twice as fine", rescaled(winningRun(), 2), true},
        {"a clock 997 times as fine", rescaled(winningRun(), 997), true},
        {"down held on the first frame (not firing: only its aim differs)",
         "frequency 60\nframe 1 right space down\nrepeat 5 1 right space\n" +
             winningRun().substr(winningRun().find("repeat 6 1 right space\n") + 23),
         false},
    };
    for (const auto& c : cases) {
        const Verdict other = verifyRecording(c.text);
        ASSERT_TRUE(other.accepted) << c.what << ": " << other.error;
        EXPECT_EQ(other.hash == v.hash, c.same) << c.what;
        EXPECT_EQ(other.timeNs, v.timeNs) << c.what;
        EXPECT_EQ(other.finalLine, v.finalLine) << c.what;
    }
}

// The verdict is decided at the first frame that decides the run, and the
// world's work is bounded before a frame is run.
TEST(RunsVerify, StopsAtTheDecidingFrame) {
    // 33 bytes that ask 600,000 frames of a second each: the player dies at frame 2.
    const Verdict dies = verifyRecording("frequency 1\nrepeat 600000 1 ctrl\n");
    EXPECT_FALSE(dies.accepted);
    EXPECT_EQ(dies.status, 422);
    EXPECT_NE(dies.error.find("dies at frame 2,"), std::string::npos) << dies.error;

    std::string error;
    ASSERT_TRUE(setLimit("work=20000", error));
    // Alive and firing for ever: refused once its work passes the bound, not after its frames.
    const Verdict costly = verifyRecording("frequency 1000\nrepeat 600000 100 ctrl\n");
    ASSERT_TRUE(setLimit("work=250000000", error));
    EXPECT_FALSE(costly.accepted);
    EXPECT_EQ(costly.status, 413);
    EXPECT_NE(costly.error.find("more than 20000 object-frames"), std::string::npos) << costly.error;
    EXPECT_GT(costly.work, 20000);
    EXPECT_LT(costly.work, 20000 + 2000);  // stopped within a frame of the bound

    // The frame limit takes a run that completes exactly at it.
    const Verdict win = verifyRecording(winningRun());
    ASSERT_TRUE(setLimit("frames=" + std::to_string(win.completionFrame), error));
    EXPECT_TRUE(verifyRecording(winningRun()).accepted);
    ASSERT_TRUE(setLimit("frames=" + std::to_string(win.completionFrame - 1), error));
    const Verdict longer = verifyRecording(winningRun());
    ASSERT_TRUE(setLimit("frames=600000", error));
    EXPECT_EQ(longer.status, 413);
    EXPECT_NE(longer.error.find("within " + std::to_string(win.completionFrame - 1) + " frames"), std::string::npos)
        << longer.error;
}

// What a verifier sends the server reads back whole, and nothing else reads.
TEST(RunsVerify, VerdictsTravelWhole) {
    const Verdict v = verifyRecording(winningRun());
    Verdict back;
    ASSERT_TRUE(decodeVerdict(encodeVerdict(v), back));
    EXPECT_EQ(encodeVerdict(back), encodeVerdict(v));
    EXPECT_EQ(back.recording, v.recording);
    EXPECT_EQ(back.hash, v.hash);
    const std::string bytes = encodeVerdict(v);
    for (const std::string& garbled : {bytes.substr(0, bytes.size() - 1), bytes + "x", std::string(),
                                       "accepted 1\n2" + bytes.substr(11)})
        EXPECT_FALSE(decodeVerdict(garbled, back));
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

std::int64_t allFrames(const Replay& replay) {
    std::int64_t n = 0;
    for (const ReplayStep& step : replay.steps) n += step.frames;
    return n;
}

// Real sessions of the real game on each platform (tests/runs/recordings/, each
// file's first line says how it was made): the main board's rule takes every
// one, and the report finds nothing for a moderator in any.
TEST(RunsFairPlay, RealRecordingsKeepTheRule) {
    const char* recordings[] = {
        "kwplay-novsync.replay",       "kwplay-novsync-loaded-resized.replay", "kwplay-vsync-minimised.replay",
        "kwplay-vsync-loaded-resized.replay", "page-60.replay",        "page-120-tab.replay",
        "page-144-resized.replay",     "page-144-tab.replay",                  "page-phone-tab.replay",
        "wine-minimised.replay",       "wine-loaded-resized.replay",
    };
    for (const char* name : recordings) {
        const Replay replay = parsed(sourceFile(std::string("tests/runs/recordings/") + name));
        const MainBoardCheck rule = mainBoardCheck(replay, allFrames(replay));
        EXPECT_TRUE(rule.passes()) << name << ": " << rule.refusal;
        const PlayReport report = playReport(replay, allFrames(replay));
        EXPECT_TRUE(report.flags.empty()) << name << ": " << report.flags.front();
        EXPECT_GT(report.frames, 500) << name;
    }
}

// The same frames of the winning run, each 16,600 ticks of a 1 MHz counter:
// 60.24 frames a second, inside the band, faster than the run itself.
std::string tickTuned() {
    const Replay replay = parsed(winningRun());
    std::string out = replayFrequencyLine(1000000);
    for (ReplayStep step : replay.steps) {
        step.ticks = 16600;
        out += replayStepLine(step);
    }
    return out;
}

// A solver's runs keep the rule (their frame rates are real ones), and the
// report flags each for a moderator: frames all of one length, key changes on
// every 6th frame, and at 144 and 240 frames a second more key changes a
// second than people make.
TEST(RunsFairPlay, ProgramsAreFlagged) {
    const struct {
        const char* what;
        std::string recording;
        int flags;
    } runs[] = {
        {"kwsolve at 60", winningRun(), 2},
        {"kwsolve at 144", sourceFile("tests/runs/recordings/kwsolve-144.replay"), 3},
        {"kwsolve at 240", sourceFile("tests/runs/recordings/kwsolve-240.replay"), 3},
        {"tick-tuned", tickTuned(), 2},
    };
    for (const auto& run : runs) {
        const Verdict v = verifyRecording(run.recording);
        ASSERT_TRUE(v.accepted) << run.what << ": " << v.error;
        EXPECT_TRUE(v.mainBoard) << run.what << ": " << v.mainBoardRefusal;
        EXPECT_TRUE(v.flagged) << run.what;
        const PlayReport report = playReport(parsed(run.recording), v.completionFrame);
        EXPECT_EQ(int(report.flags.size()), run.flags) << run.what << ": " << v.report;
        EXPECT_EQ(report.sameShare, 1.0) << run.what;
        EXPECT_EQ(report.periodFrames, 6) << run.what;
        EXPECT_EQ(report.periodShare, 1.0) << run.what;
    }
    // Faster than the committed run, as the issue measured it: 16.6166 s.
    EXPECT_LT(verifyRecording(tickTuned()).timeNs, verifyRecording(winningRun()).timeNs);
}

// What the rule refuses and takes, at its edges: frames of no time after the
// first, a frame past the longest, and the share of frames outside the band.
TEST(RunsFairPlay, WhatTheRuleRefuses) {
    // 101 frames at 1 kHz: the first, then 100 of 10 ms but for `outside` of 100 ms.
    const auto frames = [](const std::string& first, int outside, const std::string& odd = "100") {
        std::string text = "frequency 1000\nframe " + first + "\n";
        for (int i = 0; i < 100; ++i) text += "frame " + (i < outside ? odd : std::string("10")) + "\n";
        return text;
    };
    const struct {
        const char* what;
        std::string recording;
        const char* refusal;  // nullptr: the main board's
    } cases[] = {
        {"a first frame of no time", frames("0", 0), nullptr},
        {"a first frame of 0.3 ms", "frequency 10000\nframe 3\nrepeat 100 100\n", nullptr},
        {"a frame of no time after the first", "frequency 1000\nframe 5\nframe 10\nframe 0\nrepeat 50 10\n",
         "frame 3 lasts no time"},
        {"two frames of no time first", "frequency 1000\nrepeat 2 0\nrepeat 50 10\n", "frame 2 lasts no time"},
        {"2 % outside the band", frames("10", 2), nullptr},
        {"3 % outside the band", frames("10", 3), "3 of its 100 frames after the first (3 %) last outside"},
        {"2 % too short", frames("10", 2, "0"), "frame 2 lasts no time"},
        {"a frame of 135 ms (a phone's)", frames("10", 1, "135"), nullptr},
        {"a frame of 250 ms", frames("10", 1, "250"), nullptr},
        {"a frame of 251 ms", frames("10", 1, "251"), "frame 2 lasts 0.251 s, and the main board takes no frame "
                                                       "longer than 250 ms"},
        {"a first frame of 251 ms", frames("251", 0), "frame 1 lasts 0.251 s"},
        {"1,200 frames a second", sourceFile("tests/replays/long/win_1200fps.replay"), "1/1000 s to 1/20 s"},
    };
    for (const auto& c : cases) {
        const Replay replay = parsed(c.recording);
        const MainBoardCheck rule = mainBoardCheck(replay, allFrames(replay));
        EXPECT_EQ(rule.passes(), c.refusal == nullptr) << c.what << ": " << rule.refusal;
        if (c.refusal) {
            EXPECT_NE(rule.refusal.find(c.refusal), std::string::npos) << c.what << ": " << rule.refusal;
            EXPECT_NE(rule.refusal.find("board=open"), std::string::npos) << c.what;
            EXPECT_NE(rule.player.find("The open board takes"), std::string::npos) << c.what << ": " << rule.player;
        }
    }
}

}  // namespace
