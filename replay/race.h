#pragma once

#include "forwarding_scene.h"
#include "ghost.h"
#include "splits.h"

// A game raced against a ghost, as a scene between the world and the one it
// draws into: every step passes on, and in the player's step the ghost is
// drawn first (so under the player) where it stood at the world's time of
// the frame, or the mark where its run ended. The host calls afterFrame after
// each frame the world runs: the player's splits are taken, and a frame that
// was drawn gets the latest difference to the ghost as text, in a corner, or
// under "Level Complete" or "Game Over".
//
// The ghost is drawn at its last frame at or before the player's world time,
// not between two of its frames: it shows only what the world made of its
// run, to the bit (its box as kwsim prints it), it is on the player exactly
// where the two runs meet at one time, and it passes each place in the
// picture when its split there says it did. It trails its true place by less
// than one of its own frames (at most 2.7 / 60 of a unit, about four pixels,
// for a ghost of 60 frames a second).
class Race : public ForwardingScene {
public:
    // The ghost outlives the race.
    explicit Race(const Ghost& ghost) : ghost_(&ghost) {}

    // A new game races it from the world's start: the player's splits so far are forgotten.
    void start();
    // After each frame the world ran, with whether the frame drew each
    // end-of-game text; without them, as this scene saw the frame draw them
    // (a host whose every frame passes through it).
    void afterFrame(bool levelComplete, bool gameOver);
    void afterFrame() { afterFrame(sawLevelComplete_, sawGameOver_); }

    const Splits& playerSplits() const { return player_; }
    // The differences at every place so far, as kwsim --ghost prints them.
    std::string differences() const;

    void clear() override;
    void character(const KWcharacter& p) override;
    void levelCompleteText() override;
    void gameOverText() override;

private:
    const Ghost* ghost_;
    Splits player_;
    bool drawing_ = false;      // this frame's steps came through this scene
    bool sawLevelComplete_ = false;
    bool sawGameOver_ = false;
    std::size_t textSplit_ = splitCount;  // the split whose difference `text_` is (none yet)
    std::string text_;
};
