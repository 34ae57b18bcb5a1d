/*
 * Adds the ghost and the time difference to a game's drawing on its way to the target. In a drawn
 * frame clear comes first and marks it as drawn, character puts the ghost in before the player,
 * and the end-of-game steps set their flags. afterFrame then takes the player's splits, adds the
 * text and drops the mark, so it must follow the frame's last step.
 */
#include "race.h"

#include "world/game.h"
#include "world/world_state.h"

void Race::start() {
    player_.clear();
    textSplit_ = splitCount;
    drawing_ = sawLevelComplete_ = sawGameOver_ = false;
}

void Race::afterFrame(bool levelComplete, bool gameOver) {
    // Splits are taken for undrawn frames too, and completion counts only without a game over, the
    // same test Ghost::workOut applies to the ghost's run.
    player_.afterFrame(player, levelComplete && !gameOver, worldSeconds());
    std::size_t split = 0;
    if (drawing_ && target && latestCommonSplit(player_, ghost_->splits(), split)) {
        const RaceTextPlace place = gameOver        ? RaceTextPlace::underGameOver
                                    : levelComplete ? RaceTextPlace::underLevelComplete
                                                    : RaceTextPlace::corner;
        // Written anew only when it changes, at the next place.
        if (split != textSplit_) {
            // Player minus ghost, so a player at 12.5 against a ghost at 12 gives 0.5, positive
            // when behind.
            text_ = differenceText(player_.at(split) - ghost_->splits().at(split));
            textSplit_ = split;
        }
        target->raceText(text_.c_str(), place);
    }
    drawing_ = false;
}

std::string Race::differences() const {
    return differenceLines(player_.places(), player_, ghost_->splits());
}

// The first step of a frame.
void Race::clear() {
    drawing_ = true;
    sawLevelComplete_ = sawGameOver_ = false;
    ForwardingScene::clear();
}

void Race::character(const KWcharacter& p) {
    if (target) {
        Rect box;
        // `box` is filled only for box and mark, so the last case must not use it.
        switch (ghost_->at(worldSeconds(), box)) {
        case Ghost::Seen::box: target->ghost(box); break;
        case Ghost::Seen::mark: target->ghostEnd(box, ghost_->end() == Ghost::End::died); break;
        case Ghost::Seen::nothing: break;
        }
    }
    ForwardingScene::character(p);
}

void Race::levelCompleteText() {
    sawLevelComplete_ = true;
    ForwardingScene::levelCompleteText();
}

void Race::gameOverText() {
    sawGameOver_ = true;
    ForwardingScene::gameOverText();
}
