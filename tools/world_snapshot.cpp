/*
 * Copies the world globals into one value and back by assignment. Both functions must cover the
 * same fields: a global missing from either one would not return to its saved state.
 */
#include "world_snapshot.h"

#include <algorithm>

WorldSnapshot takeSnapshot() {
    WorldSnapshot s;
    s.player = player;
    s.terrainPieces = terrainPieces;
    s.critters = critters;
    s.bullets = bullets;
    s.scrollX = scrollX;
    std::copy(std::begin(spawnRuleDone), std::end(spawnRuleDone), s.spawnRuleDone);
    s.playerFireTimer = playerFireTimer;
    s.counterFrequency = counterFrequency;
    s.counterAtStart = counterAtStart;
    s.lastCounter = lastCounter;
    s.frameTimerStarted = frameTimerStarted;
    s.frameTime = frameTime;
    return s;
}

// resetWorld passes a default snapshot, which empties the lists, so initGame builds the level
// again, and clears frameTimerStarted.
void restoreSnapshot(const WorldSnapshot& s) {
    player = s.player;
    terrainPieces = s.terrainPieces;
    critters = s.critters;
    bullets = s.bullets;
    scrollX = s.scrollX;
    std::copy(std::begin(s.spawnRuleDone), std::end(s.spawnRuleDone), spawnRuleDone);
    playerFireTimer = s.playerFireTimer;
    counterFrequency = s.counterFrequency;
    counterAtStart = s.counterAtStart;
    lastCounter = s.lastCounter;
    frameTimerStarted = s.frameTimerStarted;
    frameTime = s.frameTime;
}
