#pragma once

#include <cstdint>
#include <vector>

#include "objects.h"

// All of the game's state. It lives for the whole run; nothing resets it.
extern KWcharacter player;
extern std::vector<KWterrain> terrainPieces;
extern std::vector<KWcritter> critters;
extern std::vector<KWbullet> bullets;

extern float scrollX;              // view offset; only the frame step moves it
extern bool spawnRuleDone[8];      // each spawn rule fires once per run
extern float playerFireTimer;      // seconds since the player's last shot

// The frame timer: read by initGame, advanced by every frame.
extern std::int64_t counterFrequency;
extern std::int64_t counterAtStart;
extern std::int64_t lastCounter;
extern bool frameTimerStarted;     // false until the first frame takes counterAtStart
extern float frameTime;            // the dt the latest frame measured, for hosts that print it
