#pragma once

#include <cstdint>
#include <string>

// What the world makes of a submitted recording. Verification is the replay
// library run on it, the same code as kwsim: nothing here decides a frame.
// It stops at the frame that decides the run (the first death, or the first
// frame of Level Complete with the player alive): the frames after it are
// neither run nor kept.
struct Verdict {
    bool accepted = false;  // reaches Level Complete with the player alive
    int status = 0;         // when not: the HTTP status,
    std::string error;      // and the sentence

    std::int64_t frequency = 0;
    std::int64_t frames = 0;          // frames run: up to the deciding one
    std::int64_t completionFrame = 0; // the first frame that shows Level Complete alive, from 1
    std::int64_t ticks = 0;           // the counter at that frame: the run's time is ticks / frequency
    std::int64_t timeNs = 0;          // the same, in whole nanoseconds, for ordering
    std::int64_t work = 0;            // the world's work: objects (player, critters, bullets) summed over frames
    bool mainBoard = false;           // its frames up to completion keep the main board's rule (fair_play.h)
    std::string mainBoardRefusal;     // why not, when not: the API's words,
    std::string mainBoardPlayer;      // and a player's
    std::string report;               // the plausibility report (fair_play.h), as JSON
    bool flagged = false;             // the report crosses a threshold: a moderator looks at it
    std::string finalLine;            // kwsim --final's line at the completing frame
    std::string recording;            // the recording up to completion, normalized (what the archive keeps)
    std::string hash;                 // what the world saw up to completion: see worldHash in verify.cpp
};

// Reads and runs one recording on the world. Uses the one global world: one
// verification at a time in a process (kwruns runs them in verifier processes).
Verdict verifyRecording(const std::string& body);

// Seconds as the API writes them.
double runSeconds(std::int64_t ticks, std::int64_t frequency);

// A verdict as bytes and back, between a verifier process and the server:
// false when the bytes are not a verdict.
std::string encodeVerdict(const Verdict& v);
bool decodeVerdict(const std::string& bytes, Verdict& v);
