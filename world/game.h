#pragma once

// What the game offers its host.

// Window opening, once the context is current and the projection set: sets the
// render state, starts the frame timer and builds the level. Always true.
bool initGame();

// The main loop, once per frame while the window is active. Always true.
bool stepFrame();

// The rules of one frame after dt is measured: spawns, input, critters, motion,
// collisions, drawing of the objects and the end-of-frame rules. stepFrame calls
// it; the fuzzer calls it straight, with any dt.
void playFrame(float dt);

// The world's picture as it stands, drawn without stepping it: no rule runs
// and no time passes (the end-of-game texts, which the frame's rules draw,
// are not drawn). For a host that shows a world waiting for its first frame.
void drawWorld();

// The world's time: the seconds that its frames have measured in all, from
// the counter (0 before the first frame, and without a counter). A display
// switch's new initGame leaves it running on. The hosts that race a ghost
// compare runs by it.
double worldSeconds();

// Puts the world back to its start values (for hosts that run many worlds in one
// process: tests, benchmarks, the fuzzer). The game itself never calls it.
void resetWorld();
