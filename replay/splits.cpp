#include "splits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "float_text.h"
#include "world/world_state.h"

namespace {

// The level's first two pieces are the floor and the ceiling (world/level.cpp).
constexpr std::size_t wallPieces = 2;

}  // namespace

SplitPlaces platformPlaces() {
    SplitPlaces places{};
    places.fill(INFINITY);  // a level without its platforms: never passed
    const std::size_t count = std::min(platformSplits, terrainPieces.size() > wallPieces ? terrainPieces.size() - wallPieces : 0);
    // In order by insertion: sixteen of them, and std::sort would weigh 1.5 KB in the page.
    for (std::size_t i = 0; i < count; ++i) {
        const float x = terrainPieces[wallPieces + i].centre.x;
        std::size_t at = i;
        for (; at > 0 && places[at - 1] > x; --at) places[at] = places[at - 1];
        places[at] = x;
    }
    return places;
}

void Splits::clear() {
    at_.fill(std::numeric_limits<double>::quiet_NaN());
    nextPlatform_ = 0;
}

// The places lie in order of x: a player beyond one is beyond those before it
// too, so the first frame beyond each is found walking them in order.
void Splits::afterFrame(const KWcharacter& player, bool completed, double seconds) {
    if (!placesKnown_) {
        places_ = platformPlaces();
        placesKnown_ = true;
    }
    if (!player.alive) return;
    while (nextPlatform_ < platformSplits && player.centre.x > places_[nextPlatform_]) at_[nextPlatform_++] = seconds;
    if (completed && !passed(platformSplits)) at_[platformSplits] = seconds;
}

bool latestCommonSplit(const Splits& player, const Splits& ghost, std::size_t& split) {
    for (std::size_t s = splitCount; s-- > 0;) {
        if (player.passed(s) && ghost.passed(s)) {
            split = s;
            return true;
        }
    }
    return false;
}

std::string fixedText(double value, int decimals, bool withSign) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const double magnitude = std::fabs(value) * scale;
    const std::string sign = value < 0 ? "-" : withSign ? "+" : "";
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return sign + "inf";
    if (!(magnitude < 9e18)) return sign + shortestFloatText(float(std::fabs(value)));  // no time of a race
    const long long units = std::llround(magnitude);
    char digits[24];
    const std::string whole(digits, std::to_chars(digits, digits + sizeof digits, units).ptr);
    const std::string padded = std::string(std::size_t(std::max(0, decimals + 1 - int(whole.size()))), '0') + whole;
    const std::size_t point = padded.size() - std::size_t(decimals);
    // What rounds to 0 is level, to the digits shown: no sign.
    std::string text = (units == 0 ? "" : sign) + padded.substr(0, point);
    if (decimals > 0) {
        // Appended in two steps: GCC 12 warns of a false overlap (-Wrestrict) in "." + string.
        text += '.';
        text.append(padded, point);
    }
    return text;
}

std::string differenceText(double seconds) { return fixedText(seconds, 3, true) + "s"; }

std::string differenceLines(const SplitPlaces& places, const Splits& player, const Splits& ghost) {
    const auto time = [](const Splits& run, std::size_t s) { return run.passed(s) ? fixedText(run.at(s), 6, false) : "-"; };
    std::string lines;
    for (std::size_t s = 0; s < splitCount; ++s) {
        lines += s < platformSplits ? "platform " + std::to_string(s + 1) + " x " + shortestFloatText(places[s]) : "end";
        lines += " player " + time(player, s) + " ghost " + time(ghost, s) + " ";
        lines += player.passed(s) && ghost.passed(s) ? fixedText(player.at(s) - ghost.at(s), 6, true) : "-";
        lines += "\n";
    }
    return lines;
}
