#include "game.h"
#include "platform.h"
#include "rules.h"
#include "scene.h"
#include "world_state.h"

bool initGame() {
    scene->renderState();
    // A counter that reports no frequency, or a frequency that is not positive,
    // leaves counterFrequency at 0: every frame then measures dt = 0 and the world
    // stands still instead of dividing by zero.
    std::int64_t frequency = 0;
    if (queryCounterFrequency(frequency) && frequency > 0) {
        counterFrequency = frequency;
        counterAtStart = queryCounter();
    } else {
        counterFrequency = 0;
    }
    // A new context after a display-mode switch runs this again; the level is
    // already there and is not appended a second time.
    if (terrainPieces.empty()) buildLevel();
    return true;
}

static float measureFrameTime() {
    if (!frameTimerStarted) {
        lastCounter = counterAtStart;
        frameTimerStarted = true;
    }
    const std::int64_t now = queryCounter();
    float dt = 0;
    if (counterFrequency > 0) dt = float(double(now - lastCounter) / double(counterFrequency));
    ticksRun += now - lastCounter;
    lastCounter = now;
    frameTime = dt;
    return dt;
}

// Contact bytes set here take effect in the next frame's update, before the
// collision pass clears them: so the left screen edge acts as a wall and a
// finished level holds the player still.
static void endOfFrameRules(float dt) {
    if (player.position().y < -10) player.alive = false;

    if (-double(scrollX) - 6.2 > double(player.position().x)) player.touchLeft = true;

    if (player.position().x > 40) {
        player.touchAbove = player.touchBelow = player.touchLeft = player.touchRight = true;
        scene->levelCompleteText();
    }

    if (!player.alive) {
        scrollX = 15;
        scene->gameOverText();
    }

    // The view follows the player's velocity, not its position: past the
    // threshold the player keeps its place on the screen.
    if (double(player.position().x) > 0.5 - double(scrollX))
        scrollX = float(double(scrollX) - double(player.velocity().x) * double(dt));
}

// The view and what lies in it, as a frame draws them.
static void drawView() {
    scene->viewTransform(scrollX);
    scene->corridor();
    scene->centreLine();
}

static void drawObjects() {
    for (std::size_t i = 0; i < terrainPieces.size(); ++i) terrainPieces[i].draw();
    for (std::size_t i = 0; i < critters.size(); ++i) critters[i].draw();
    scene->bullets(bullets);
    player.draw();
}

void playFrame(float dt) {
    spawnCritters(player, critters);
    handlePlayerInput(player, dt);
    for (std::size_t i = 0; i < critters.size(); ++i) critterThink(critters[i], dt);

    player.update(dt);
    for (std::size_t i = 0; i < critters.size(); ++i) critters[i].update(dt);
    moveBulletsAndResolveCollisions(dt);

    drawObjects();

    endOfFrameRules(dt);
}

bool stepFrame() {
    scene->clear();
    scene->backdrop();
    scene->reset();
    const float dt = measureFrameTime();
    drawView();
    playFrame(dt);
    return true;
}

void drawWorld() {
    scene->clear();
    scene->backdrop();
    scene->reset();
    drawView();
    drawObjects();
}

// Kept in ticks and divided once: two runs at different frame rates that
// reach the same moment get the same double (the division rounds the exact
// quotient, while the ticks are below 2^53: 285 years at a microsecond).
double worldSeconds() { return counterFrequency > 0 ? double(ticksRun) / double(counterFrequency) : 0; }

// The start state is a world of start values: the reset puts it back.
void resetWorld() { restoreSnapshot(WorldSnapshot{}); }
