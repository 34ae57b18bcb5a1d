/*
 * Runs a live game or a replay behind the same frame() call, with watching_ choosing between them.
 * A live frame copies the input into inputRecord, steps the world and hands the resulting line to
 * writeLine_; a watched one leaves the stepping to watch_. Both draw by way of capture_, which
 * also tells whether an end text was drawn. recordGame and watchReplay each start a run by
 * clearing the other's callback.
 */
#include "run_host.h"

#include "replay_record.h"
#include "world/game.h"
#include "world/scene.h"
#include "world/world_state.h"
#include "world_json.h"

RunHost::RunHost(LiveInput& live, Scene& screen) : live_(live), screen_(screen) { capture_.target = &screen_; }

void RunHost::recordGame(std::function<void(const std::string& line)> writeLine) {
    watching_ = false;
    watchEnded_ = nullptr;
    writeLine_ = std::move(writeLine);
    framesRecorded_ = 0;
    capture_.target = &screen_;
    if (race_) race_->start();
    writeLine_(replayFrequencyLine(live_.counterFrequency()));
}

void RunHost::raceAgainst(const Ghost* ghost) {
    // The old race goes even when a new one follows, so whatever race() or drawing() returned
    // earlier has to be fetched again.
    race_.reset();
    if (!ghost) return;
    race_.emplace(*ghost);
    race_->target = &capture_;
}

void RunHost::watchReplay(const Replay& replay, std::function<void()> ended) {
    watching_ = true;
    writeLine_ = nullptr;
    watchEnded_ = std::move(ended);
    watch_.begin(replay, capture_, screen_);  // the record: the replay's frequency, its counter at 0
}

long long RunHost::framesRun() const { return watching_ ? watch_.framesRun() : framesRecorded_; }

std::string RunHost::stateLine() const {
    if (watching_) return watch_.framesRun() > 0 ? watch_.stateLine() : "";
    if (framesRecorded_ == 0) return "";
    return worldStateJson(framesRecorded_, frameTime, capture_.drewLevelComplete(), capture_.drewGameOver());
}

// A replay's record stays as its lines left it: after a display-mode switch,
// initGame reads the replay's frequency and counter again.
void RunHost::beforeInit() {
    if (!watching_) takeLiveRecord(live_, inputRecord);
}

bool RunHost::frame() {
    if (watching_) {
        // Read before pass, which sets it. A replay with no frames never reports an end, so its
        // first pass has to call watchEnded_.
        const bool first = !watch_.started();
        const bool ended = watch_.pass(live_.counter(), live_.counterFrequency());
        if (watchEnded_ && (ended || (first && watch_.totalFrames() == 0))) watchEnded_();
        return true;
    }
    takeLiveRecord(live_, inputRecord);
    std::string line;
    const bool ok = stepRecordedFrame(line);
    if (race_) race_->afterFrame();
    ++framesRecorded_;
    if (writeLine_) writeLine_(line);
    return ok;
}

void RunHost::redraw() {
    if (framesRun() > 0) {
        capture_.drawInto(screen_);
        return;
    }
    // Straight to the screen: the capture keeps the frames the world ran.
    Scene* const drawing = scene;
    scene = &screen_;
    drawWorld();
    scene = drawing;
}
