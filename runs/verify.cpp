#include "verify.h"

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "fair_play.h"
#include "keys.h"
#include "limits.h"
#include "whole_number.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "replay/world_json.h"
#include "world/game.h"
#include "world/input_record.h"
#include "world/world_state.h"

namespace {

Verdict refused(int status, std::string error) {
    Verdict v;
    v.status = status;
    v.error = std::move(error);
    return v;
}

// The script as the reader reads it back, with runs of equal frames merged:
// comments, spacing and how the frames were grouped make no other script. Up
// to `lastFrame` frames.
std::string normalized(const Replay& replay, std::int64_t lastFrame) {
    std::vector<ReplayStep> merged;
    std::int64_t left = lastFrame;
    for (ReplayStep step : replay.steps) {
        if (left == 0) break;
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

// What the world saw, frame by frame: the time step it measured (the float
// it computed from the counter) and the keys held. Two recordings that give
// the same sequence are one run to the world, to the bit, whatever their
// frequency and ticks (a copy with its clock rescaled is the same run). Runs
// of equal frames are hashed as one entry, so grouping makes no difference.
class WorldHash {
public:
    WorldHash() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }
    void frame(float dt, unsigned keys) {
        std::uint32_t bits;
        static_assert(sizeof bits == sizeof dt);
        std::memcpy(&bits, &dt, sizeof bits);
        if (count_ > 0 && bits == dtBits_ && keys == keys_) {
            ++count_;
            return;
        }
        flush();
        dtBits_ = bits;
        keys_ = keys;
        count_ = 1;
    }
    std::string hex() {
        flush();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest, &length);
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned i = 0; i < length; ++i) {
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 15];
        }
        return out;
    }

private:
    void flush() {
        if (count_ == 0) return;
        // Little-endian, fixed width: the same bytes on every machine.
        unsigned char entry[16];
        const std::uint64_t fields[] = {dtBits_, keys_, count_};
        const int widths[] = {4, 4, 8};
        int at = 0;
        for (int f = 0; f < 3; ++f)
            for (int b = 0; b < widths[f]; ++b) entry[at++] = static_cast<unsigned char>(fields[f] >> (8 * b));
        EVP_DigestUpdate(ctx_.get(), entry, sizeof entry);
        count_ = 0;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
    std::uint32_t dtBits_ = 0;
    unsigned keys_ = 0;
    std::uint64_t count_ = 0;
};

// The body as a recording with frames in `replay`; when it is not, the refusal.
std::optional<Verdict> readRecording(const std::string& body, Replay& replay) {
    std::string message;
    if (!readReplay(std::string_view(body), replay, message))
        return refused(422, "not a recording kwsim accepts: " + message);
    if (replay.steps.empty())
        return refused(422, "the recording has no frames; record a run that reaches Level Complete");
    return std::nullopt;
}

// How a run ended, besides what it puts in the verdict.
struct RunEnd {
    std::int64_t deathFrame = 0;  // the frame the player died, or 0
    bool overWork = false;        // stopped by the work limit, undecided
    FrameReport last;             // the last frame run
};

// The recording on the world, up to the frame that decides it or a limit:
// the frames run, the work and, at Level Complete, its frame and ticks into
// `v`; what the world saw into `seen`.
RunEnd runRecording(const Replay& replay, Verdict& v, WorldHash& seen) {
    const std::int64_t frameLimit = limit(LimitId::frames);
    const std::int64_t workLimit = limit(LimitId::work);
    RunEnd end;
    resetWorld();
    runReplayWhile(replay, [&](const FrameReport& report) {
        end.last = report;
        v.frames = report.frame;
        seen.frame(frameTime, replayKeyMask(inputRecord.held));
        // Every object the frame moved: the player, the critters and every
        // bullet, which the world never removes once it has left the corridor.
        v.work += 1 + std::int64_t(critters.size()) + std::int64_t(bullets.size());
        if (!player.alive) {
            end.deathFrame = report.frame;
            return false;
        }
        if (report.levelComplete) {
            v.completionFrame = report.frame;
            v.ticks = lastCounter;
            return false;
        }
        if (v.work > workLimit) {
            end.overWork = true;
            return false;
        }
        return v.frames < frameLimit;
    });
    return end;
}

// The refusal of a run that did not reach Level Complete alive, keeping what
// it cost (the frames run and the work done); nothing for one that did.
std::optional<Verdict> refusalOf(const RunEnd& end, const Verdict& v) {
    const auto spent = [&](Verdict r) {
        r.frames = v.frames;
        r.work = v.work;
        return r;
    };
    if (end.deathFrame != 0)
        return spent(refused(422, "the player dies at frame " + std::to_string(end.deathFrame) +
                                      ", before Level Complete; only runs that reach Level Complete alive are ranked"));
    if (end.overWork)
        return spent(refused(refusalStatus(LimitId::work), refusal(LimitId::work) + " (this one passed it at frame " +
                                                               std::to_string(v.frames) + ", undecided)"));
    if (v.completionFrame == 0) {
        if (v.frames >= limit(LimitId::frames))
            return spent(refused(refusalStatus(LimitId::frames), refusal(LimitId::frames)));
        return spent(refused(422, "the run ends after " + std::to_string(v.frames) +
                                      " frames without reaching Level Complete; only finished runs are ranked"));
    }
    return std::nullopt;
}

// A completed run's verdict: its final line and time, the main board's rule,
// the plausibility report and the recording kept.
void acceptRun(const Replay& replay, const FrameReport& last, Verdict& v) {
    v.finalLine = worldStateJson(last.frame, frameTime, last.levelComplete, last.gameOver);
    v.accepted = true;
    v.timeNs = std::int64_t(__int128(v.ticks) * 1000000000 / v.frequency);
    const MainBoardCheck rule = mainBoardCheck(replay, v.completionFrame);
    v.mainBoard = rule.passes();
    v.mainBoardRefusal = rule.refusal;
    v.mainBoardPlayer = rule.player;
    const PlayReport report = playReport(replay, v.completionFrame);
    v.report = reportJson(report);
    v.flagged = !report.flags.empty();
    v.recording = normalized(replay, v.completionFrame);
}

}  // namespace

double runSeconds(std::int64_t ticks, std::int64_t frequency) { return double(ticks) / double(frequency); }

Verdict verifyRecording(const std::string& body) {
    Replay replay;
    if (std::optional<Verdict> no = readRecording(body, replay)) return *no;
    Verdict v;
    v.frequency = replay.frequency;
    WorldHash seen;
    const RunEnd end = runRecording(replay, v, seen);
    if (std::optional<Verdict> no = refusalOf(end, v)) return *no;
    acceptRun(replay, end.last, v);
    v.hash = seen.hex();
    return v;
}

// Each field as "name length\n" and its bytes, in this order; numbers as text.
namespace {

struct Field {
    const char* name;
    std::string Verdict::*text = nullptr;
    std::int64_t Verdict::*number = nullptr;
    bool Verdict::*flag = nullptr;
};
const Field fields[] = {
    {"accepted", nullptr, nullptr, &Verdict::accepted},
    {"status", nullptr, nullptr, nullptr},  // an int: written by hand below
    {"error", &Verdict::error},
    {"frequency", nullptr, &Verdict::frequency},
    {"frames", nullptr, &Verdict::frames},
    {"completion", nullptr, &Verdict::completionFrame},
    {"ticks", nullptr, &Verdict::ticks},
    {"time_ns", nullptr, &Verdict::timeNs},
    {"work", nullptr, &Verdict::work},
    {"main", nullptr, nullptr, &Verdict::mainBoard},
    {"main_refusal", &Verdict::mainBoardRefusal},
    {"main_player", &Verdict::mainBoardPlayer},
    {"report", &Verdict::report},
    {"flagged", nullptr, nullptr, &Verdict::flagged},
    {"final", &Verdict::finalLine},
    {"recording", &Verdict::recording},
    {"hash", &Verdict::hash},
};

std::string valueOf(const Verdict& v, const Field& f) {
    if (f.text) return v.*f.text;
    if (f.number) return std::to_string(v.*f.number);
    if (f.flag) return v.*f.flag ? "1" : "0";
    return std::to_string(v.status);
}

}  // namespace

std::string encodeVerdict(const Verdict& v) {
    std::string out;
    for (const Field& f : fields) {
        const std::string value = valueOf(v, f);
        out += f.name;
        out += ' ';
        out += std::to_string(value.size());
        out += '\n';
        out += value;
    }
    return out;
}

bool decodeVerdict(const std::string& bytes, Verdict& v) {
    v = Verdict{};
    std::string_view rest(bytes);
    for (const Field& f : fields) {
        const std::string head = std::string(f.name) + ' ';
        if (rest.substr(0, head.size()) != head) return false;
        rest.remove_prefix(head.size());
        const auto newline = rest.find('\n');
        const auto size =
            newline == std::string_view::npos ? std::nullopt : wholeNumber(rest.substr(0, newline), 0, INT64_MAX);
        if (!size || std::uint64_t(*size) > rest.size() - newline - 1) return false;
        const std::string_view value = rest.substr(newline + 1, std::size_t(*size));
        rest.remove_prefix(newline + 1 + std::size_t(*size));
        const auto number = f.text ? std::nullopt : wholeNumber(value, INT64_MIN, INT64_MAX);
        const std::int64_t n = number.value_or(0);
        if (f.text) {
            v.*f.text = std::string(value);
        } else if (!number) {
            return false;
        } else if (f.number) {
            v.*f.number = n;
        } else if (f.flag) {
            if (n != 0 && n != 1) return false;
            v.*f.flag = n == 1;
        } else {
            if (n < 0 || n > 999) return false;
            v.status = int(n);
        }
    }
    return rest.empty();
}
