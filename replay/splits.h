#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "world/objects.h"

// Where a race is timed: the centre of each of the corridor's sixteen
// platforms (its terrain but the floor and the ceiling), in the order a run
// passes them, then the end. A run passes a platform at the first frame after
// which its player, alive, stands beyond that centre, and the end at its first
// frame of Level Complete with the player alive. Its time there is the
// world's (worldSeconds), not a count of frames: two runs at different frame
// rates are compared at the same place.
constexpr std::size_t platformSplits = 16;
constexpr std::size_t splitCount = platformSplits + 1;  // the platforms, then the end
using SplitPlaces = std::array<float, platformSplits>;

// The platforms' centres, in the order of x, from the world's level as it is
// built (initGame builds it).
SplitPlaces platformPlaces();

// The world's time at which one run passed each place so far. The places are
// taken from the world's level after the run's first frame (initGame builds
// the level then), once: every game builds the same level, so a new game
// (clear) keeps them.
class Splits {
public:
    Splits() { clear(); }
    // A run timed at these places rather than the level's.
    explicit Splits(const SplitPlaces& places) : places_(places), placesKnown_(true) { clear(); }
    // Forgets the times so far.
    void clear();
    // After each frame the world runs: the player as the frame left it, whether
    // the frame drew Level Complete with the player alive (and no Game Over),
    // and the world's time.
    void afterFrame(const KWcharacter& player, bool completed, double seconds);
    bool passed(std::size_t split) const { return !std::isnan(at_[split]); }
    double at(std::size_t split) const { return at_[split]; }
    // Its places; before its first frame, the level's as the world holds it now.
    SplitPlaces places() const { return placesKnown_ ? places_ : platformPlaces(); }

private:
    std::array<double, splitCount> at_;
    std::size_t nextPlatform_ = 0;
    SplitPlaces places_{};
    bool placesKnown_ = false;
};

// The latest place that both runs have passed, as `split` (past the end of
// the ghost's run, the player keeps the last difference it had); false when
// there is none yet.
bool latestCommonSplit(const Splits& player, const Splits& ghost, std::size_t& split);

// A difference to the ghost as a race shows it: signed, to the millisecond,
// with its unit (no space: the stroke font's space is as wide as a digit):
// "+0.042s" behind, "-1.250s" ahead, "0.000s" level to the millisecond.
std::string differenceText(double seconds);

// The differences at every place, one line each, as kwsim --ghost prints them:
//   platform 1 x -0.19999969 player 1.650000 ghost 1.641667 +0.008333
//   end player 16.633333 ghost 16.591667 +0.041667
// each ending with the player's time less the ghost's, in seconds; "-" for a
// time (and so a difference) that a run does not have. A platform's x is its
// centre's float, as the level holds it.
std::string differenceLines(const SplitPlaces& places, const Splits& player, const Splits& ghost);

// `value` with `decimals` digits after the point, rounded to the nearest: a
// minus, or with `withSign` a plus, unless it rounds to 0 (level, to the
// digits shown). Written with whole numbers alone, as the page has no printf.
std::string fixedText(double value, int decimals, bool withSign);
