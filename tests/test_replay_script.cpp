/*
 * Feeds script text to parseReplay and checks both outcomes: the steps and frequency read from a
 * good script, and the line number and reason given for a bad one. The tests go through parse,
 * which turns the text into a stream and returns the result and the output arguments together in
 * one Parsed. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tools/replay_script.h"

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
    // Set before the call, so that line has a defined value even if parsing leaves it alone.
    p.line = 0;
    p.ok = parseReplay(in, p.replay, p.line, p.reason);
    return p;
}

}  // namespace

TEST(ReplayScript, ReadsFramesRepeatsKeysAndComments) {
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
    EXPECT_EQ(p.replay.steps[1].frames, 3);
    EXPECT_EQ(p.replay.steps[1].ticks, 2);
    // Bits 3, 8 and 9 make 0x308. Tabs before the instruction and between the keys count as plain
    // separators.
    EXPECT_EQ(p.replay.steps[1].keyMask, (1u << 3) | (1u << 8) | (1u << 9));
    // 0xF7 is the low eight bits without bit 3, the one that right sets. The \r before the newline
    // must not stick to the last key.
    EXPECT_EQ(p.replay.steps[2].keyMask, 0xF7u);
    EXPECT_EQ(p.replay.steps[3].keyMask, 0x08u);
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
    // 2^63 - 2 ticks and then 1 more land exactly on the limit.
    EXPECT_TRUE(parse("frame 9223372036854775806\nframe 1\n").ok);
    // Frames of zero ticks add nothing to the counter, however many there are.
    EXPECT_TRUE(parse("repeat 1000000000000 0\n").ok);
}
