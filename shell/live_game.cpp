/*
 * Loads the ghost first, then builds the race on it, and last the play on that race.
 */
#include "live_game.h"

#include "replay/ghost_file.h"

bool LiveGame::prepare(const GameOptions& options, std::string& message) {
    message.clear();
    if (options.ghost.empty()) return true;
    if (!loadGhost(options.ghost.c_str(), ghost_, message)) return false;
    race_.emplace(ghost_);
    race_->target = &screen_;
    racePlay_.emplace(play_, *race_);
    return true;
}
