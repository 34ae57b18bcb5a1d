// A replay's line and the input record, both ways: the records a replay's
// lines make give those lines back when recorded, whatever the record held
// before them.
#include <gtest/gtest.h>

#include <vector>

#include "replay/record_line.h"
#include "world/keys.h"

namespace {

TEST(RecordLine, AReplayStartsAtItsFrequencyWithTheCounterAtZero) {
    InputRecord record;
    record.counter = 123;
    Replay replay;
    replay.frequency = 60;
    LineToRecord().start(replay, record);
    EXPECT_EQ(record.frequency, 60);
    EXPECT_EQ(record.counter, 0);
}

// Every key alone and all of them, none, the ticks of a frame and none, a
// line's keys again on the next; each line replaces the keys of the one
// before (a key let go is let go).
TEST(RecordLine, EachLineGivesARecordThatGivesTheLineBack) {
    std::vector<ReplayStep> lines;
    for (unsigned k = 0; k < replayKeyCount; ++k) lines.push_back({1, 16667, 1u << k});
    lines.push_back({1, 0, (1u << replayKeyCount) - 1});
    lines.push_back({1, 16666, 0});
    lines.push_back({1, 16666, 0});
    lines.push_back({1, 1, (1u << 2) | (1u << 9)});
    lines.push_back({1, 2, (1u << 2) | (1u << 9)});
    lines.push_back({1, 3, 1u << 2});
    InputRecord record;
    record.held.set(std::size_t(vkF1));  // no replay key: no line carries it
    Replay replay;
    LineToRecord feed;
    feed.start(replay, record);
    std::int64_t counter = 0;
    for (const ReplayStep& line : lines) {
        feed.frame(line, record);
        counter += line.ticks;
        EXPECT_EQ(record.counter, counter);
        EXPECT_EQ(record.held, replayKeysHeld(line.keyMask));
        const ReplayStep back = recordToLine(record, line.ticks);
        EXPECT_EQ(back.frames, 1);
        EXPECT_EQ(back.ticks, line.ticks);
        EXPECT_EQ(back.keyMask, line.keyMask);
    }
}

// A replay started again writes its first frame's keys, whatever was held
// (a game played live in between, or the same keys of the replay before).
TEST(RecordLine, AStartWritesTheFirstFramesKeysAgain) {
    InputRecord record;
    Replay replay;
    LineToRecord feed;
    for (int run = 0; run < 2; ++run) {
        feed.start(replay, record);
        feed.frame({1, 1, 1u << 9}, record);
        EXPECT_EQ(record.held, replayKeysHeld(1u << 9)) << run;
        record.held.reset();
        record.held.set(std::size_t(vkUp));
    }
}

// A record holds what the layer read, replay keys or not: the line keeps the
// replay keys alone.
TEST(RecordLine, ALineKeepsOnlyTheReplayKeysOfItsRecord) {
    InputRecord record;
    record.held.set(std::size_t(vkEscape));
    record.held.set(std::size_t(vkF1));
    record.held.set(std::size_t(vkSpace));
    record.held.set(std::size_t(vkLeft));
    const ReplayStep line = recordToLine(record, 5);
    EXPECT_EQ(line.keyMask, (1u << 2) | (1u << 9));
    EXPECT_EQ(replayStepLine(line), "frame 5 left space\n");
}

}  // namespace
