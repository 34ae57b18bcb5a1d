#include <cmath>

#include "rules.h"
#include "world_state.h"

namespace {

struct SpawnRule {
    float above;     // the player's x must be strictly above this
    float below;     // and strictly below this (infinity: no upper bound)
    int count;
    Vec2 at[2];
    Rect box[2];
};

constexpr float noBound = INFINITY;

// Fired the first time the player's x lies strictly inside the range. Rule 7's
// critter stands past the end of the floor (41.534).
constexpr SpawnRule spawnRules[8] = {
    //  above  below  n   centres                    boxes
    {  -7,  noBound, 2, {{ 3, -1}, {5, 1}}, {{ 2.75f,  3.25f, -1.25f, -0.75f}, {4.75f, 5.25f, 0.75f, 1.25f}}},
    {   3,  10,      1, {{10, -1}},         {{ 9.75f, 10.25f, -1.25f, -0.75f}}},
    {  10,  19,      1, {{19,  1}},         {{18.75f, 19.25f,  0.75f,  1.25f}}},
    {  10,  17,      1, {{17, -1}},         {{16.75f, 17.25f, -1.25f, -0.75f}}},
    {  19,  33,      1, {{33, -1}},         {{32.75f, 33.25f, -1.25f, -0.75f}}},
    {  28,  37,      1, {{37, -1}},         {{36.75f, 37.25f, -1.25f, -0.75f}}},
    {  33,  43,      1, {{43,  1}},         {{42.75f, 43.25f,  0.75f,  1.25f}}},
    {  19,  27,      1, {{27,  1}},         {{26.75f, 27.25f,  0.75f,  1.25f}}},
};

}  // namespace

void spawnCritters(KWcharacter p, std::vector<KWcritter>& list) {
    const float px = p.position().x;
    for (int r = 0; r < 8; ++r) {
        const SpawnRule& rule = spawnRules[r];
        if (spawnRuleDone[r] || !(px > rule.above && px < rule.below)) continue;
        for (int k = 0; k < rule.count; ++k) {
            KWcritter c;
            c.centre = rule.at[k];
            c.box = rule.box[k];
            c.width = 0.5f;
            c.height = 0.5f;
            list.push_back(c);
        }
        spawnRuleDone[r] = true;
    }
}
