#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_script.h"

// Fair play on the main board: the rule its runs' frame times keep, and the
// report on how a run was played, both from the recording's frames up to the
// completing one. The figures behind the numbers are in the README ("Fair
// play"); the numbers themselves are in the limits table.

// Why a run's frames are not the main board's: in the API's words and in a
// player's. Both empty: the run's frames keep the rule.
struct MainBoardCheck {
    std::string refusal;  // the API's sentence, with the way on (board=open)
    std::string player;   // what the page and kwsubmit say, before they offer the open board
    bool passes() const { return refusal.empty(); }
};

// The rule: no frame after the first lasts no time; no frame lasts longer
// than `longest_frame_ms`; and of the frames after the first, at most
// `outside_band_percent` last outside 1/fastest_frames_per_second s to
// 1/slowest_frames_per_second s. The first frame lasts from the player's
// first key, tap or click to the next frame the machine draws: any time up to
// a frame, even none. Ticks are compared with the frequency as whole numbers.
MainBoardCheck mainBoardCheck(const Replay& replay, std::int64_t lastFrame);

// How a run was played, as replay analysis reads it: what people's play and a
// program's differ in (see the README for the figures of each).
struct PlayReport {
    std::int64_t frequency = 0;
    std::int64_t frames = 0;
    double seconds = 0;
    // Frame times in seconds: the first, then the others' shortest, median and longest.
    double firstFrame = 0, shortestFrame = 0, medianFrame = 0, longestFrame = 0;
    double sameShare = 0;          // share of the frames after the first that last exactly the most common time
    std::int64_t outsideBand = 0;  // frames after the first outside the main board's band
    std::int64_t keyChanges = 0;   // frames whose keys differ from the frame before's
    double keyChangesPerSecond = 0;
    // The period P (2 to 60 frames) and phase whose frames catch the most key
    // changes beyond chance (1/P): a program that decides its keys every P
    // frames changes them on those frames alone.
    std::int64_t periodFrames = 0;
    double periodShare = 0;
    // The shortest time a key was held, from its press to its release (0: no key released).
    double shortestHold = 0;
    std::int64_t shortestHoldFrames = 0;
    std::vector<std::string> flags;  // each threshold crossed, in words: a moderator looks at the run
};

PlayReport playReport(const Replay& replay, std::int64_t lastFrame);
// The report as the archive keeps it and the API shows it: a JSON object.
std::string reportJson(const PlayReport& report);
