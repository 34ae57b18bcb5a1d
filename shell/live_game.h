#pragma once

#include <optional>
#include <string>

#include "game_options.h"
#include "live_play.h"
#include "race_play.h"
#include "replay/ghost.h"

class Scene;

// The game as kwshooter plays it on any desktop layer, after its command
// line: LivePlay, drawn on the screen's scene; with --ghost, LivePlay raced
// against the ghost, worked out from its file before the window opens (the
// world is reset after it), and drawn through the race.
class LiveGame {
public:
    LiveGame(LiveInput& live, Scene& screen) : play_(live), screen_(screen) {}
    // The ghost of the options, if any. False, with what to say after the
    // program's name (kwsim's words for a script it rejects), when it cannot
    // be raced; a note that is due comes in `message` too.
    bool prepare(const GameOptions& options, std::string& message);
    GameHost& host() { return racePlay_ ? static_cast<GameHost&>(*racePlay_) : play_; }
    Scene& drawing() { return race_ ? static_cast<Scene&>(*race_) : screen_; }

private:
    LivePlay play_;
    Scene& screen_;
    Ghost ghost_;
    std::optional<Race> race_;
    std::optional<RacePlay> racePlay_;
};
