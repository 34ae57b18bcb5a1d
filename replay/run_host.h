#pragma once

#include <functional>
#include <optional>
#include <string>

#include "frame_capture.h"
#include "race.h"
#include "replay_script.h"
#include "replay_watch.h"
#include "world/game_host.h"

// The one record-and-watch host, kwplay's and the browser page's: it runs in
// the window loop's frame and plays one run at a time, either a game fed from
// the layer's live input and recorded as it is played (every record the world
// gets becomes a replay line), or a replay watched at its recorded pace on the
// live counter (its lines fed back as the records). The world draws through
// drawing(), which passes every step on to the screen and keeps the last frame.
// A recorded game may race a ghost: its frames then pass through the race
// first (race.h), and its recording is an ordinary run's.
class RunHost : public GameHost {
public:
    RunHost(LiveInput& live, Scene& screen);

    // A game from its first frame on. `writeLine` gets the recording as it
    // grows, a line at a time: the frequency line now, then one a frame.
    void recordGame(std::function<void(const std::string& line)> writeLine);
    // A replay (checked already) to watch from its first frame on. It must
    // outlive the watch. `ended` runs once, after the pass in which its last
    // frame ran (on the first pass for a replay without frames).
    void watchReplay(const Replay& replay, std::function<void()> ended);
    // The games recorded from the next recordGame on race this ghost (null:
    // none), which must outlive them. A replay watched races nothing.
    void raceAgainst(const Ghost* ghost);
    // The race of the game in progress, or null.
    const Race* race() const { return race_ && !watching_ ? &*race_ : nullptr; }

    Scene& drawing() { return race_ && !watching_ ? static_cast<Scene&>(*race_) : capture_; }
    bool watching() const { return watching_; }
    // The frames of the run so far (recorded, or watched).
    long long framesRun() const;
    long long totalFrames() const { return watch_.totalFrames(); }
    // Whether the latest frame drew "Level Complete" with the player alive
    // (no "Game Over" beside it): the frame that makes a run one to rank.
    bool latestFrameCompletes() const { return capture_.drewLevelComplete() && !capture_.drewGameOver(); }
    // Whether the latest frame drew either end-of-game text: the game is over.
    bool latestFrameEndsGame() const { return capture_.drewLevelComplete() || capture_.drewGameOver(); }
    // The world after the run's latest frame, as kwsim --final prints it
    // (without its newline); empty before the first frame.
    std::string stateLine() const;

    // The run's picture drawn again, without running a frame (a window made
    // anew, or resized, while the run is held): its latest frame, or before
    // the first the world as it stands.
    void redraw();

    void beforeInit() override;
    bool frame() override;

private:
    LiveInput& live_;
    Scene& screen_;
    FrameCapture capture_;  // the world's scene: draws into screen_, and keeps the last frame
    std::optional<Race> race_;  // before the capture, in a race
    bool watching_ = false;
    std::function<void(const std::string&)> writeLine_;
    long long framesRecorded_ = 0;
    ReplayWatch watch_;
    std::function<void()> watchEnded_;
};
