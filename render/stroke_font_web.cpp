#include "render.h"

// The browser build carries the stroke font's data itself: always ready.
bool initStrokeFont() { return true; }
