#pragma once

#include <cstdint>
#include <vector>

#include "objects.h"

// All of the game's state, in one place. It lives for the whole run and the
// game itself never resets it; a copy of it is a snapshot of the whole world.
struct WorldState {
    KWcharacter player;
    std::vector<KWterrain> terrainPieces;
    std::vector<KWcritter> critters;
    std::vector<KWbullet> bullets;

    float scrollX = 0;              // view offset; only the frame step moves it
    bool spawnRuleDone[8] = {};     // each spawn rule fires once per run
    float playerFireTimer = 0;      // seconds since the player's last shot

    // The frame timer: read by initGame, advanced by every frame.
    std::int64_t counterFrequency = 0;
    std::int64_t counterAtStart = 0;
    std::int64_t lastCounter = 0;
    bool frameTimerStarted = false; // false until the first frame takes counterAtStart
    float frameTime = 0;            // the dt the latest frame measured, for hosts that print it
    std::int64_t ticksRun = 0;      // the counter's ticks that every frame so far measured: the world's time
};

extern WorldState world;

// The globals by the names the rules use: each is the field of `world`.
inline constexpr KWcharacter& player = world.player;
inline constexpr std::vector<KWterrain>& terrainPieces = world.terrainPieces;
inline constexpr std::vector<KWcritter>& critters = world.critters;
inline constexpr std::vector<KWbullet>& bullets = world.bullets;
inline constexpr float& scrollX = world.scrollX;
inline constexpr bool (&spawnRuleDone)[8] = world.spawnRuleDone;
inline constexpr float& playerFireTimer = world.playerFireTimer;
inline constexpr std::int64_t& counterFrequency = world.counterFrequency;
inline constexpr std::int64_t& counterAtStart = world.counterAtStart;
inline constexpr std::int64_t& lastCounter = world.lastCounter;
inline constexpr bool& frameTimerStarted = world.frameTimerStarted;
inline constexpr float& frameTime = world.frameTime;
inline constexpr std::int64_t& ticksRun = world.ticksRun;

// For hosts that run many worlds in one process or search from a state (tests,
// benchmarks, the fuzzer, kwsolve): a copy of the whole world, and putting it back.
using WorldSnapshot = WorldState;
inline WorldSnapshot takeSnapshot() { return world; }
inline void restoreSnapshot(const WorldSnapshot& s) { world = s; }
