/*
 * Turns the text of a submitted recording into a Verdict. The text is parsed and its frames
 * counted against the limit, then the world is reset and the whole replay run, while a callback
 * watches for the first frame that completes the level with the player alive. That frame fixes the
 * run's time, the stretch judged for the main board and the stretch that is hashed. A refusal at
 * any stage returns at once with a status and a sentence.
 */
#include "verify.h"

#include <sstream>
#include <vector>

#include "keys.h"
#include "limits.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "replay/world_json.h"
#include "world/game.h"
#include "world/world_state.h"

namespace {

Verdict refused(int status, std::string error) {
    Verdict v;
    v.status = status;
    v.error = std::move(error);
    return v;
}

// The script as the reader reads it back, with runs of equal frames merged:
// comments, spacing and how the frames were grouped make no other run. Up to
// `lastFrame` frames (all when 0).
std::string normalized(const Replay& replay, std::int64_t lastFrame) {
    std::vector<ReplayStep> merged;
    std::int64_t left = lastFrame > 0 ? lastFrame : INT64_MAX;
    for (ReplayStep step : replay.steps) {
        if (left == 0) break;
        // Shortens only the loop's copy of a step that straddles the cut: with lastFrame 5, steps
        // of 3 and 4 frames come out as 3 and 2.
        if (step.frames > left) step.frames = left;
        left -= step.frames;
        if (!merged.empty() && merged.back().ticks == step.ticks && merged.back().keyMask == step.keyMask)
            merged.back().frames += step.frames;
        else
            merged.push_back(step);
    }
    std::string text = replayFrequencyLine(replay.frequency);
    for (const ReplayStep& step : merged) text += replayStepLine(step);
    return text;
}

// Frame times are ticks / frequency: compared as whole numbers, never rounded.
std::string mainBoardRefusal(const Replay& replay, std::int64_t lastFrame) {
    // 128 bits wide, so that the products below cannot overflow.
    const __int128 fastest = limit(LimitId::fastestFramesPerSecond);
    const __int128 slowest = limit(LimitId::slowestFramesPerSecond);
    std::int64_t frame = 1;
    // All frames of a step last equally long, so one check serves the whole step, and `frame` is
    // the number of its first frame.
    for (const ReplayStep& step : replay.steps) {
        if (frame > lastFrame) break;
        const __int128 ticks = step.ticks, frequency = replay.frequency;
        // ticks / frequency < 1 / fastest, multiplied out. Were the limit 100 at frequency 1000, 9
        // ticks would be too short (900 < 1000) and 10 would just pass.
        const bool tooShort = ticks * fastest < frequency;
        const bool tooLong = ticks * slowest > frequency;
        if (tooShort || tooLong) {
            std::ostringstream why;
            why << "frame " << frame << " lasts " << double(step.ticks) / double(replay.frequency) << " s, and "
                << refusal(tooShort ? LimitId::fastestFramesPerSecond : LimitId::slowestFramesPerSecond)
                << " (1/" << limit(LimitId::fastestFramesPerSecond) << " s to 1/"
                << limit(LimitId::slowestFramesPerSecond)
                << " s); submit it to the open board (board=open) instead";
            return why.str();
        }
        frame += step.frames;
    }
    return {};
}

}  // namespace

double runSeconds(std::int64_t ticks, std::int64_t frequency) { return double(ticks) / double(frequency); }

Verdict verifyRecording(const std::string& body) {
    Replay replay;
    std::string message;
    std::istringstream in(body);
    if (!readReplay(in, replay, message))
        return refused(422, "not a recording kwsim accepts: " + message);

    std::int64_t frames = 0;
    for (const ReplayStep& step : replay.steps) {
        // Compares with the room left instead of adding first, so the sum cannot overflow.
        if (step.frames > limit(LimitId::frames) - frames)
            return refused(refusalStatus(LimitId::frames), refusal(LimitId::frames));
        frames += step.frames;
    }
    if (frames == 0) return refused(422, "the recording has no frames; record a run that reaches Level Complete");

    Verdict v;
    v.frequency = replay.frequency;
    v.frames = frames;
    std::int64_t deathFrame = 0;
    FrameReport last;
    resetWorld();
    runReplay(replay, nullptr, [&](const FrameReport& report) {
        // Kept past completion too, because finalLine describes the end of the whole recording.
        last = report;
        if (v.completionFrame != 0) return;
        // Checked before levelComplete, so a level completed while the player is dead does not
        // count.
        if (!player.alive) {
            if (deathFrame == 0) deathFrame = report.frame;
        } else if (report.levelComplete) {
            v.completionFrame = report.frame;
            v.ticks = lastCounter;
        }
    });
    v.finalLine = worldStateJson(last.frame, frameTime, last.levelComplete, last.gameOver);

    // refused builds a fresh Verdict, so what v has gathered so far is dropped.
    if (v.completionFrame == 0) {
        if (deathFrame != 0)
            return refused(422, "the player dies at frame " + std::to_string(deathFrame) +
                                    ", before Level Complete; only runs that reach Level Complete alive are ranked");
        return refused(422, "the run ends after " + std::to_string(frames) +
                                " frames without reaching Level Complete; only finished runs are ranked");
    }
    v.accepted = true;
    // Past about 9.2 billion ticks the product outgrows 64 bits. The division truncates: 10 ticks
    // at frequency 3 give 3333333333 ns.
    v.timeNs = std::int64_t(__int128(v.ticks) * 1000000000 / v.frequency);
    v.mainBoardRefusal = mainBoardRefusal(replay, v.completionFrame);
    v.mainBoard = v.mainBoardRefusal.empty();
    v.recording = normalized(replay, 0);
    // Recordings that differ only after completion share a hash, though the stored text keeps
    // every frame.
    v.hash = sha256Hex(normalized(replay, v.completionFrame));
    return v;
}
