#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "world/input_record.h"

// One `frame` or `repeat` line: `frames` frames, each advancing the counter by
// `ticks` with the keys of `keyMask` held (bit i: replayKeys[i]).
struct ReplayStep {
    std::int64_t frames = 1;
    std::int64_t ticks = 0;
    unsigned keyMask = 0;
};

struct Replay {
    std::int64_t frequency = 1000000;
    std::vector<ReplayStep> steps;
};

struct ReplayKey {
    const char* name;
    int virtualKey;
};
constexpr unsigned replayKeyCount = 10;
extern const ReplayKey replayKeys[replayKeyCount];

// The mask of the replay keys among these held keys, and the keys a mask holds.
unsigned replayKeyMask(const VirtualKeys& held);
VirtualKeys replayKeysHeld(unsigned keyMask);

// Reads and checks a whole script, from its text. On a malformed line,
// returns false with the line number and the reason; nothing of the script is
// to be run then. A last line without its newline that does not read (a
// recording cut off in the middle of a line) is left out, and `unfinished`
// says so.
bool parseReplay(std::string_view text, Replay& replay, int& errorLine, std::string& reason, bool& unfinished);

// The same check worded as the tools print it after their name. False: the
// script is not to be run, and `message` says why ("line L: reason", or why it
// cannot be read). True: `message` is empty, or notes the unfinished last line
// that was left out. kwsim, kwplay and the browser page all say this.
bool readReplay(std::string_view text, Replay& replay, std::string& message);
// The message for a reason on a line (0: the script as a whole).
std::string replayMessage(int errorLine, const std::string& reason);

// The same from a stream, for the desktop tools (replay_script_stream.cpp):
// the stream's whole text, read first; a stream that fails is "read error".
bool parseReplay(std::istream& in, Replay& replay, int& errorLine, std::string& reason);
bool parseReplay(std::istream& in, Replay& replay, int& errorLine, std::string& reason, bool& unfinished);
bool readReplay(std::istream& in, Replay& replay, std::string& message);

// Reads and checks the script at `path` (standard input for null or "-"). On
// failure prints "TOOL: line L: reason" (or why the file cannot be read) on
// standard error and returns false.
bool loadReplay(const char* path, const char* tool, Replay& replay);

// The lines of a script, as the reader reads them back, each with its newline:
// "frequency N", and "frame T KEY..." or "repeat N T KEY..." for a step.
std::string replayFrequencyLine(std::int64_t frequency);
std::string replayStepLine(const ReplayStep& step);
