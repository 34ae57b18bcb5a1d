#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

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
extern const ReplayKey replayKeys[10];

// Reads and checks a whole script. On a malformed line, returns false with the
// line number and the reason; nothing of the script is to be run then.
bool parseReplay(std::istream& in, Replay& replay, int& errorLine, std::string& reason);
