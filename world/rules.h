#pragma once

#include <vector>

#include "objects.h"

// The game rules, in the order the frame runs them.
void spawnCritters(KWcharacter player, std::vector<KWcritter>& critters);
void handlePlayerInput(KWcharacter& player, float dt);
void critterThink(KWcritter& critter, float dt);
// The collision pass over the objects where they are: the tests' way, after
// placing them.
void resolveCollisions();
// The frame's way: moves every bullet by dt and decides in the same walk
// whether it can meet anything, then runs the pass. What a bullet can meet
// depends only on the player, the critters and the terrain, so those must
// have moved already.
void moveBulletsAndResolveCollisions(float dt);
bool boxesOverlap(Rect a, Rect b);

// The collision pass's shortcuts (on by default; the tests switch them off to
// show that nothing changes): it passes over the bullets that lie beyond
// everything they could meet, tests a box against the terrain through the
// terrain's index (terrain_index.h) and a bullet against the critters only
// within their range. It says how many bullets it tested in its last run.
extern bool skipUnreachableBullets;
std::size_t reachableBulletCount();
void buildLevel();

// Shared by both shooters: a 0.05 square bullet centred on the shooter's centre.
KWbullet makeBullet(int owner, Vec2 centre, Vec2 velocity);

// The player's aim table: the bullet velocity for an aimCode.
Vec2 bulletVelocityForAim(int aimCode);
