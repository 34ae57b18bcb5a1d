#include "world_state.h"

#include "scene.h"

KWcharacter player;
std::vector<KWterrain> terrainPieces;
std::vector<KWcritter> critters;
std::vector<KWbullet> bullets;

float scrollX = 0;
bool spawnRuleDone[8] = {};
float playerFireTimer = 0;

std::int64_t counterFrequency = 0;
std::int64_t counterAtStart = 0;
std::int64_t lastCounter = 0;
bool frameTimerStarted = false;
float frameTime = 0;

static Scene noDrawing;
Scene* scene = &noDrawing;
