#pragma once

#include <cstdint>
#include <string>

// What the world makes of a submitted recording. Verification is the replay
// library run on it, the same code as kwsim: nothing here decides a frame.
struct Verdict {
    bool accepted = false;  // reaches Level Complete with the player alive
    int status = 0;         // when not: the HTTP status,
    std::string error;      // and the sentence

    std::int64_t frequency = 0;
    std::int64_t frames = 0;          // in the whole recording
    std::int64_t completionFrame = 0; // the first frame that shows Level Complete alive, from 1
    std::int64_t ticks = 0;           // the counter at that frame: the run's time is ticks / frequency
    std::int64_t timeNs = 0;          // the same, in whole nanoseconds, for ordering
    bool mainBoard = false;           // every frame up to completion within the main board's frame times
    std::string mainBoardRefusal;     // why not, when not
    std::string finalLine;            // kwsim --final's line
    std::string recording;            // the recording, normalized (what the archive keeps)
    std::string hash;                 // SHA-256 of the normalized recording up to completion, in hex
};

// Reads and runs one recording on the world. Uses the one global world: callers
// run one at a time (kwruns has one verifier thread).
Verdict verifyRecording(const std::string& body);

// Seconds as the API writes them.
double runSeconds(std::int64_t ticks, std::int64_t frequency);
