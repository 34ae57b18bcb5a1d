/*
 * Feeds short script texts to the replay reader through string streams and checks the steps, the
 * frequency, and the line and reason of a failure. Most tests go through one helper that returns
 * all the reader's results together, so a case is a text and what should come of it. The round
 * trip builds its text with the writing functions, which ties the two directions to one format.
 * The last two tests call the reader directly, because they look at the unfinished flag and the
 * printed message, which the helper does not carry.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "replay/replay_script.h"

namespace {

struct Parsed {
    bool ok;
    int line;
    std::string reason;
    Replay replay;
};

Parsed parse(const std::string& text) {
    std::istringstream in(text);
    Parsed p;
    // Zeroed first because a plain int in a default-initialised struct holds no defined value, and
    // a failing test prints it.
    p.line = 0;
    p.ok = parseReplay(in, p.replay, p.line, p.reason);
    return p;
}

}  // namespace

TEST(ReplayScript, ReadsFramesRepeatsKeysAndComments) {
    // Tabs, runs of blanks and the carriage return of a Windows line ending all have to count as
    // separators; otherwise the second to last line would end in an unknown key made of d and the
    // return.
    const Parsed p = parse(
        "# a comment line\n"
        "\n"
        "frequency 60   # trailing comment\n"
        "frame 1\n"
        "\trepeat 3 2 right ctrl\t space\n"
        "frame 0 up w down s left a d\r\n"   // every key but right
        "frame 0 right\n");
    ASSERT_TRUE(p.ok) << p.reason;
    EXPECT_EQ(p.replay.frequency, 60);
    ASSERT_EQ(p.replay.steps.size(), 4u);
    EXPECT_EQ(p.replay.steps[0].frames, 1);
    EXPECT_EQ(p.replay.steps[0].ticks, 1);
    EXPECT_EQ(p.replay.steps[0].keyMask, 0u);
    // A repeat stays one step with a count; it is not unrolled into three.
    EXPECT_EQ(p.replay.steps[1].frames, 3);
    EXPECT_EQ(p.replay.steps[1].ticks, 2);
    EXPECT_EQ(p.replay.steps[1].keyMask, (1u << 3) | (1u << 8) | (1u << 9));
    // Seven key words set seven separate bits, so w is not an alias of up: 0xF7 is bits 0 to 7
    // without bit 3, which is right.
    EXPECT_EQ(p.replay.steps[2].keyMask, 0xF7u);
    EXPECT_EQ(p.replay.steps[3].keyMask, 0x08u);
}

// A script saved with a byte-order mark, as Notepad saves one, reads as the
// same script; a mark anywhere else is an unknown instruction, named by line.
TEST(ReplayScript, AByteOrderMarkBeforeTheFirstLineIsReadPast) {
    const std::string mark = "\xEF\xBB\xBF";
    const Parsed marked = parse(mark + "frequency 60\nframe 1 right\n");
    ASSERT_TRUE(marked.ok) << marked.reason;
    EXPECT_EQ(marked.replay.frequency, 60);
    ASSERT_EQ(marked.replay.steps.size(), 1u);
    // Only the first mark is skipped. The second sticks to the word after it, so the reason quotes
    // it as part of the instruction.
    const Parsed twice = parse(mark + mark + "frame 1\n");
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.line, 1);
    EXPECT_EQ(twice.reason, "unknown instruction '" + mark + "frame'");
    const Parsed later = parse("frame 1\n" + mark + "frame 1\n");
    EXPECT_FALSE(later.ok);
    EXPECT_EQ(later.line, 2);
}

TEST(ReplayScript, TheDefaultFrequencyIsAMillion) {
    const Parsed p = parse("frame 5\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.replay.frequency, 1000000);
}

TEST(ReplayScript, EachKindOfMalformedLineNamesItsLineAndReason) {
    struct Case { const char* script; int line; const char* reason; };
    const Case cases[] = {
        {"jump 3\n", 1, "unknown instruction 'jump'"},
        {"frame 1\nframe 1 shift\n", 2, "unknown key 'shift'"},
        {"frame 1 Right\n", 1, "unknown key 'Right'"},
        {"frame\n", 1, "missing tick count"},
        {"repeat\n", 1, "missing frame count"},
        {"repeat 3\n", 1, "missing tick count"},
        {"frame 1.5\n", 1, "tick count '1.5' is not an integer"},
        {"frame +1\n", 1, "tick count '+1' is not an integer"},
        {"frame x1\n", 1, "tick count 'x1' is not an integer"},
        {"frame -1\n", 1, "tick count '-1' must be at least 0"},
        {"repeat 0 1\n", 1, "frame count '0' must be at least 1"},
        {"frame 99999999999999999999\n", 1, "tick count '99999999999999999999' is out of range"},
        {"frequency 0\n", 1, "frequency '0' must be at least 1"},
        {"frequency\n", 1, "missing frequency"},
        {"frequency 10 20\n", 1, "unexpected '20' after frequency"},
        {"frame 1\nfrequency 10\n", 2, "frequency after the first frame"},
        {"frequency 10\n\nfrequency 10\n", 3, "frequency given twice"},
        {"frame 9223372036854775807\nframe 1\n", 2, "the counter would pass 2^63 - 1 ticks"},
        {"repeat 4611686018427387904 2\n", 1, "the counter would pass 2^63 - 1 ticks"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.script);
        EXPECT_FALSE(p.ok) << c.script;
        EXPECT_EQ(p.line, c.line) << c.script;
        EXPECT_EQ(p.reason, c.reason) << c.script;
    }
}

TEST(ReplayScript, TheCounterMayReachExactlyItsLargestValue) {
    EXPECT_TRUE(parse("frame 9223372036854775806\nframe 1\n").ok);
    // The limit is on ticks, not frames: 10^12 frames of 0 ticks leave the counter at 0.
    EXPECT_TRUE(parse("repeat 1000000000000 0\n").ok);
}

// What the recorder, kwrandom and kwsolve write is what the reader reads: every
// key alone and together, one frame and runs, no ticks and the most the counter
// can take.
TEST(ReplayScript, WrittenLinesReadBackAsTheSameSteps) {
    std::vector<ReplayStep> steps;
    for (unsigned k = 0; k < replayKeyCount; ++k) steps.push_back({1, 16667, 1u << k});
    steps.push_back({1, 0, 0});
    steps.push_back({7, 1, 0x3FFu});
    steps.push_back({60, 16666, (1u << 3) | (1u << 8)});
    // Takes up what is left of the counter: 166670 ticks for the ten single keys, 999960 for the
    // run of 60 and 7 for the run of 7 bring the total to exactly 2^63 - 1. The 10 has to match
    // replayKeyCount; with one more key the sum would pass the limit and the script would not
    // parse.
    steps.push_back({1, 9223372036854775807 - 16667 * 10 - 16666 * 60 - 7, 0x155u});
    std::string script = replayFrequencyLine(1000000000);
    for (const ReplayStep& s : steps) script += replayStepLine(s);
    const Parsed p = parse(script);
    ASSERT_TRUE(p.ok) << p.reason << " at line " << p.line;
    EXPECT_EQ(p.replay.frequency, 1000000000);
    // Stops the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(p.replay.steps.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(p.replay.steps[i].frames, steps[i].frames) << i;
        EXPECT_EQ(p.replay.steps[i].ticks, steps[i].ticks) << i;
        EXPECT_EQ(p.replay.steps[i].keyMask, steps[i].keyMask) << i;
    }
    // One frame is written as frame, more as repeat, and an empty key mask leaves no blank before
    // the newline.
    EXPECT_EQ(replayStepLine({1, 5, (1u << 3) | (1u << 9)}), "frame 5 right space\n");
    EXPECT_EQ(replayStepLine({3, 5, 0}), "repeat 3 5\n");
}

// A recording cut off in the middle of its last line: that line is left out and
// the rest plays. A last line without its newline that reads is kept, and a bad
// line anywhere else is still an error.
TEST(ReplayScript, AnUnfinishedLastLineIsLeftOut) {
    struct Case { const char* script; bool ok; std::size_t steps; bool unfinished; };
    const Case cases[] = {
        {"frequency 60\nframe 1 right\nframe 2 ri", true, 1, true},
        {"frequency 60\nframe 1 right\nfra", true, 1, true},
        {"frequency 60\nframe 1 right\nframe 3", true, 2, false},
        {"frequency 60\nframe 1 right\nframe 2 ri\n", false, 0, false},
        {"frequency 60\nbogus\nframe 1", false, 0, false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        Replay replay;
        int line = 0;
        std::string reason;
        bool unfinished = false;
        EXPECT_EQ(parseReplay(in, replay, line, reason, unfinished), c.ok) << c.script;
        EXPECT_EQ(unfinished, c.unfinished) << c.script;
        if (c.ok) {
            EXPECT_EQ(replay.steps.size(), c.steps) << c.script;
            EXPECT_EQ(replay.frequency, 60);
        }
    }
}

// The words the tools and the page print after their name.
TEST(ReplayScript, ReadReplayWordsTheCheckAsTheToolsPrintIt) {
    struct Case { const char* script; bool ok; const char* message; };
    const Case cases[] = {
        {"frequency 60\nframe 1 right\n", true, ""},
        {"frame 1\nbogus\n", false, "line 2: unknown instruction 'bogus'"},
        {"frame 1 jump\n", false, "line 1: unknown key 'jump'"},
        {"frequency 60\nframe 1 right\nframe 2 ri", true, "line 3: an unfinished last line, left out"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        Replay replay;
        // Starts non-empty so that the first case proves a good script clears the message. The
        // last case succeeds with a message, so text in it does not by itself mean failure; the
        // returned bool decides.
        std::string message = "left over";
        EXPECT_EQ(readReplay(in, replay, message), c.ok) << c.script;
        EXPECT_EQ(message, c.message) << c.script;
    }
}
