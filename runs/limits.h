#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every limit the archive applies, in one table (limits.cpp): what it is, its
// value, and the sentence a refused client reads. An operator may change a
// value at start (kwruns --limit NAME=VALUE); the sentences say the value in force.
enum class LimitId {
    bodyBytes,
    frames,
    work,
    nameCharacters,
    submissionsPerMinute,
    requestSeconds,
    idleSeconds,
    headerBytes,
    connections,
    connectionsPerAddress,
    bodiesBytes,
    boardPage,
    boardOffset,
    waitingRuns,
    waitingPerAddress,
    verifySeconds,
    fastestFramesPerSecond,
    slowestFramesPerSecond,
    longestFrameMs,
    outsideBandPercent,
    moderatedPlaces,
    reportSameFramesPercent,
    reportPeriodPercent,
    reportKeyChangesPerSecond,
    reportShortestHoldMs,
    count
};

struct Limit {
    LimitId id;
    const char* name;      // as --limit takes it
    std::int64_t value;
    int status;            // the HTTP status of a refusal
    const char* refusal;   // the sentence, with {} where the value goes
    const char* about;     // for --help and the README
};

// The value in force.
std::int64_t limit(LimitId id);
// The refusal sentence with the value in force.
std::string refusal(LimitId id);
int refusalStatus(LimitId id);
// Sets a limit by name from "NAME=VALUE"; false with `error` set when it does not read.
bool setLimit(const std::string& assignment, std::string& error);
// Every limit in force as "NAME=VALUE" (what a verifier process is started with).
std::vector<std::string> limitAssignments();
// The table as text, one limit a line.
std::string limitsTable();
