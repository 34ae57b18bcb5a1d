/*
 * Judges a recording by its frame times and keys, up to the frame that completes the run. One path
 * decides: it walks the recording's steps and returns either nothing or a refusal in two wordings.
 * The other describes: it unrolls the steps into single frames, lets three measuring passes fill
 * one report, then turns the crossed thresholds into flags, which refuse nothing. Both compare
 * frame times with the same band from the limits table, in whole ticks against the frequency, so
 * that rounding cannot move a frame across an edge.
 */
#include "fair_play.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "limits.h"

namespace {

// The frames one by one, up to `lastFrame`: (ticks, keys) a frame.
struct Frame {
    std::int64_t ticks;
    unsigned keys;
};
// Unrolls the steps, each a number of frames alike in ticks and keys: steps of 3 and 4 frames with
// a lastFrame of 5 give 3 frames of the first and 2 of the second. A recording shorter than
// lastFrame gives what it has.
std::vector<Frame> framesOf(const Replay& replay, std::int64_t lastFrame) {
    std::vector<Frame> out;
    for (const ReplayStep& step : replay.steps)
        for (std::int64_t i = 0; i < step.frames && std::int64_t(out.size()) < lastFrame; ++i)
            out.push_back({step.ticks, step.keyMask});
    return out;
}

std::string seconds(std::int64_t ticks, std::int64_t frequency) {
    std::ostringstream text;
    text << double(ticks) / double(frequency) << " s";
    return text.str();
}

// The precision counts significant digits, not decimals: two under 10 %, three from there on. So
// 0.0512 reads "5.1 %" and 0.1234 reads "12.3 %".
std::string percent(double share) {
    std::ostringstream text;
    text.precision(share < 0.1 ? 2 : 3);
    text << share * 100 << " %";
    return text.str();
}

// Both texts are appended as they are, hence the leading "; " and the leading space.
const char openBoard[] = "; submit it to the open board (board=open) instead";
const char playerOpen[] = " The open board takes every run that reaches Level Complete alive.";

}  // namespace

// Goes step by step rather than frame by frame, as the frames of a step share one duration. A
// frame that is too long, or one of no time, refuses the run at once; frames outside the band are
// only counted, and their share is judged after the loop.
MainBoardCheck mainBoardCheck(const Replay& replay, std::int64_t lastFrame) {
    // 128 bits wide, so that the products of ticks, limits and frequency below cannot overflow.
    const __int128 frequency = replay.frequency;
    const __int128 fastest = limit(LimitId::fastestFramesPerSecond);
    const __int128 slowest = limit(LimitId::slowestFramesPerSecond);
    const __int128 longestMs = limit(LimitId::longestFrameMs);
    std::int64_t frame = 0, outside = 0, firstOutside = 0, firstOutsideTicks = 0;
    for (const ReplayStep& step : replay.steps) {
        if (frame >= lastFrame) break;
        const std::int64_t from = frame + 1;
        // Only the part of the step up to lastFrame counts: with lastFrame 10, a step of 6 frames
        // that begins at frame 8 is taken as frames 8 to 10, a count of 3.
        frame += std::min(step.frames, lastFrame - frame);
        const std::int64_t count = frame - from + 1;
        const __int128 ticks = step.ticks;
        // ticks / frequency > longestMs / 1000, multiplied out to stay in whole numbers. It comes
        // before the first frame's exemption, so it holds for that frame too.
        if (ticks * 1000 > longestMs * frequency)
            return {"frame " + std::to_string(from) + " lasts " + seconds(step.ticks, replay.frequency) + ", and " +
                        refusal(LimitId::longestFrameMs) + openBoard,
                    "This run cannot go on the main board: the game stood still for " +
                        seconds(step.ticks, replay.frequency) + " in frame " + std::to_string(from) +
                        " (a busy machine?), and the main board takes no frame over " +
                        std::to_string(limit(LimitId::longestFrameMs)) + " ms." + playerOpen};
        // The first frame is exempt from the rest: it lasts from the player's
        // first input to the next frame drawn.
        const std::int64_t later = from == 1 ? count - 1 : count;
        // The step held nothing but the first frame. A first step of 5 frames goes on with 4 of
        // them, numbered from 2.
        if (later == 0) continue;
        const std::int64_t laterFrom = from == 1 ? 2 : from;
        if (ticks == 0)
            return {"frame " + std::to_string(laterFrom) +
                        " lasts no time (0 ticks), and the main board takes no frame of no time after the first" +
                        openBoard,
                    "This run cannot go on the main board: in frame " + std::to_string(laterFrom) +
                        " no time passes at all, which the game never records after its first frame." + playerOpen};
        // Shorter than 1/fastest s, or longer than 1/slowest s; a frame exactly on an edge is
        // inside. Were the frequency 1000000 and the fastest rate 500, 1999 ticks would give
        // 999500 and be too short, while 2000 ticks would pass.
        if (ticks * fastest < frequency || ticks * slowest > frequency) {
            if (outside == 0) {
                firstOutside = laterFrom;
                firstOutsideTicks = step.ticks;
            }
            outside += later;
        }
    }
    // Without the floor at 0, a recording with no frames would count -1 here and upset the
    // comparison below.
    const std::int64_t counted = std::max<std::int64_t>(0, frame - 1);
    // A share of exactly the limit passes. With no frames after the first both sides are 0, so the
    // run passes and the division below is not reached.
    if (outside * 100 > counted * limit(LimitId::outsideBandPercent)) {
        const std::string band = "1/" + std::to_string(limit(LimitId::fastestFramesPerSecond)) + " s to 1/" +
                                 std::to_string(limit(LimitId::slowestFramesPerSecond)) + " s";
        const std::string share = std::to_string(outside) + " of its " + std::to_string(counted) +
                                  " frames after the first (" + percent(double(outside) / double(counted)) + ")";
        return {share + " last outside " + band + " (the first, frame " + std::to_string(firstOutside) + ", " +
                    seconds(firstOutsideTicks, replay.frequency) + "), and " + refusal(LimitId::outsideBandPercent) +
                    openBoard,
                "This run cannot go on the main board, which takes runs played at the frame rates machines "
                "run the game at: " +
                    share + " are shorter or longer than a machine makes them (" + band + ")." + playerOpen};
    }
    // Both sentences empty, which is what passes() reads as kept.
    return {};
}

namespace {

// Frame times after the first: their spread, their most common time's share,
// and how many are outside the main board's band.
void measureFrameTimes(PlayReport& r, const std::vector<Frame>& frames, std::int64_t frequency) {
    // The first frame is left out, as it is in the main board's rule. A run of one frame has
    // nothing to measure here and leaves these fields at 0.
    std::vector<std::int64_t> later;
    for (std::size_t i = 1; i < frames.size(); ++i) later.push_back(frames[i].ticks);
    if (later.empty()) return;
    const double f = double(frequency);
    std::map<std::int64_t, std::int64_t> counts;
    for (std::int64_t t : later) {
        ++counts[t];
        const __int128 ticks = t;
        if (ticks * limit(LimitId::fastestFramesPerSecond) < frequency ||
            ticks * limit(LimitId::slowestFramesPerSecond) > frequency)
            ++r.outsideBand;
    }
    std::int64_t most = 0;
    // Frames count as the same only when their ticks are equal: times of 10, 10, 10 and 11 give a
    // share of 0.75.
    for (const auto& [ticks, n] : counts) most = std::max(most, n);
    r.sameShare = double(most) / double(later.size());
    std::sort(later.begin(), later.end());
    r.shortestFrame = double(later.front()) / f;
    r.longestFrame = double(later.back()) / f;
    // For an even number of frames this is the upper of the two in the middle: the third of four.
    r.medianFrame = double(later[later.size() / 2]) / f;
}

// Key changes: the frames (from 0) at which the keys held change, and the
// period whose phase catches most of them beyond chance.
void measureKeyChanges(PlayReport& r, const std::vector<Frame>& frames) {
    std::vector<std::int64_t> changes;
    // Starts from no keys, so keys already held in the first frame count as a change at frame 0.
    unsigned before = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].keys != before) changes.push_back(std::int64_t(i));
        before = frames[i].keys;
    }
    r.keyChanges = std::int64_t(changes.size());
    r.keyChangesPerSecond = r.seconds > 0 ? double(changes.size()) / r.seconds : 0;
    // Plain share would favour short periods, where chance alone catches much, so periods compete
    // on share minus 1/period. Changes at frames 0, 6, 12 and 18 all fit periods 2, 3 and 6, with
    // an excess of 0.5, 0.67 and 0.83; period 12 catches only half of them. So 6 wins.
    double bestExcess = 0;
    for (std::int64_t period = 2; period <= 60 && !changes.empty(); ++period) {
        std::vector<std::int64_t> phase(std::size_t(period), 0);
        for (std::int64_t at : changes) ++phase[std::size_t(at % period)];
        const double share = double(*std::max_element(phase.begin(), phase.end())) / double(changes.size());
        // Strictly greater, so the shorter period wins a tie. A single change fits each period
        // fully and ends up with 60, which means nothing: flagThresholds asks for 20 changes
        // before it reads the period.
        if (share - 1.0 / double(period) > bestExcess) {
            bestExcess = share - 1.0 / double(period);
            r.periodFrames = period;
            r.periodShare = share;
        }
    }
}

// Holds: each key from a frame that holds it after one that did not, to the
// first frame that does not (a hold still on at the last frame is not
// counted: it has no end). The shortest's ticks, or -1 without one.
std::int64_t measureHolds(PlayReport& r, const std::vector<Frame>& frames, std::int64_t frequency) {
    // -1 in heldSince marks a key that is up; heldTicks adds up the current hold of each key.
    std::vector<std::int64_t> heldSince(replayKeyCount, -1), heldTicks(replayKeyCount, 0);
    std::int64_t shortestTicks = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (unsigned k = 0; k < replayKeyCount; ++k) {
            const bool down = frames[i].keys >> k & 1;
            if (down && heldSince[k] < 0) {
                heldSince[k] = std::int64_t(i);
                heldTicks[k] = 0;
            } else if (!down && heldSince[k] >= 0) {
                // Shortest by time, not by frames; the frame count stored is that of the same
                // hold.
                if (shortestTicks < 0 || heldTicks[k] < shortestTicks) {
                    shortestTicks = heldTicks[k];
                    r.shortestHoldFrames = std::int64_t(i) - heldSince[k];
                }
                heldSince[k] = -1;
            }
            // After the press is noted and only while the key is down, so the frame of the press
            // counts and the frame of the release does not. Down in frames 3 and 4 of 10 ticks and
            // up in frame 5 makes 20 ticks over 2 frames.
            if (down) heldTicks[k] += frames[i].ticks;
        }
    }
    if (shortestTicks >= 0) r.shortestHold = double(shortestTicks) / double(frequency);
    return shortestTicks;
}

// The thresholds, each a moderator's look (the limits table's sentences).
void flagThresholds(PlayReport& r, std::int64_t totalTicks, std::int64_t shortestTicks) {
    const std::int64_t frequency = r.frequency;
    // Needs 100 frames after the first: in a very short run a few equal frames would already be a
    // large share.
    if (r.frames - 1 >= 100 && r.sameShare * 100 >= double(limit(LimitId::reportSameFramesPercent)))
        r.flags.push_back(percent(r.sameShare) + " of its frames last exactly as long: " +
                          refusal(LimitId::reportSameFramesPercent));
    // The limit is on the excess over chance, in percentage points: a share of 0.9 at period 10
    // counts as 80.
    if (r.keyChanges >= 20 && r.periodFrames > 0 &&
        (r.periodShare - 1.0 / double(r.periodFrames)) * 100 >= double(limit(LimitId::reportPeriodPercent)))
        r.flags.push_back(percent(r.periodShare) + " of its key changes fall on every " +
                          std::to_string(r.periodFrames) + "th frame (chance: " +
                          percent(1.0 / double(r.periodFrames)) + "): " + refusal(LimitId::reportPeriodPercent));
    if (r.keyChangesPerSecond >= double(limit(LimitId::reportKeyChangesPerSecond)))
        r.flags.push_back(std::to_string(r.keyChanges) + " key changes in " + seconds(totalTicks, frequency) +
                          ": " + refusal(LimitId::reportKeyChangesPerSecond));
    // Tests the ticks, not shortestHold, which is 0 both for a hold of no time and for no finished
    // hold at all.
    if (shortestTicks >= 0 && r.shortestHold * 1000 < double(limit(LimitId::reportShortestHoldMs)))
        r.flags.push_back("a key held for " + seconds(shortestTicks, frequency) + ": " +
                          refusal(LimitId::reportShortestHoldMs));
}

}  // namespace

PlayReport playReport(const Replay& replay, std::int64_t lastFrame) {
    PlayReport r;
    r.frequency = replay.frequency;
    const std::vector<Frame> frames = framesOf(replay, lastFrame);
    r.frames = std::int64_t(frames.size());
    if (frames.empty()) return r;
    const double f = double(replay.frequency);
    std::int64_t total = 0;
    for (const Frame& fr : frames) total += fr.ticks;
    // Set before measureKeyChanges, which divides by it for the changes a second.
    r.seconds = double(total) / f;
    r.firstFrame = double(frames[0].ticks) / f;
    measureFrameTimes(r, frames, replay.frequency);
    measureKeyChanges(r, frames);
    const std::int64_t shortestTicks = measureHolds(r, frames, replay.frequency);
    flagThresholds(r, total, shortestTicks);
    return r;
}

std::string reportJson(const PlayReport& r) {
    // Seconds to the nanosecond and shares to a hundredth of a percent: what a reader compares.
    const auto rounded = [](double value, double unit) { return std::round(value / unit) * unit; };
    // The library's default object sorts its keys, so the text does not keep the order of this
    // list.
    nlohmann::json j{{"frequency", r.frequency},
                     {"frames", r.frames},
                     {"seconds", rounded(r.seconds, 1e-9)},
                     {"first_frame", rounded(r.firstFrame, 1e-9)},
                     {"shortest_frame", rounded(r.shortestFrame, 1e-9)},
                     {"median_frame", rounded(r.medianFrame, 1e-9)},
                     {"longest_frame", rounded(r.longestFrame, 1e-9)},
                     {"same_share", rounded(r.sameShare, 1e-4)},
                     {"outside_band", r.outsideBand},
                     {"key_changes", r.keyChanges},
                     {"key_changes_per_second", rounded(r.keyChangesPerSecond, 1e-3)},
                     {"period_frames", r.periodFrames},
                     {"period_share", rounded(r.periodShare, 1e-4)},
                     {"shortest_hold", rounded(r.shortestHold, 1e-9)},
                     {"shortest_hold_frames", r.shortestHoldFrames},
                     {"flags", r.flags}};
    return j.dump();
}
