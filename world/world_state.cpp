/*
 * Holds the game state and a default scene that draws nothing.
 */
#include "world_state.h"

#include "scene.h"

WorldState world;

static Scene noDrawing;
// Constant-initialised, so it is set before any dynamic initialiser runs.
Scene* scene = &noDrawing;
