#pragma once

#include <vector>

#include "world/world_state.h"

// A copy of every world global, to put the world back where it was.
struct WorldSnapshot {
    KWcharacter player;
    std::vector<KWterrain> terrainPieces;
    std::vector<KWcritter> critters;
    std::vector<KWbullet> bullets;
    float scrollX = 0;
    bool spawnRuleDone[8] = {};
    float playerFireTimer = 0;
    std::int64_t counterFrequency = 0, counterAtStart = 0, lastCounter = 0;
    bool frameTimerStarted = false;
    float frameTime = 0;
};

WorldSnapshot takeSnapshot();
void restoreSnapshot(const WorldSnapshot& s);
