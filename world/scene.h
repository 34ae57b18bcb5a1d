#pragma once

#include <span>

#include "vec2.h"

class KWterrain;
class KWcharacter;
class KWcritter;
class KWbullet;

// Where a race writes its difference to the ghost: in a corner while the
// game goes on, or under the end-of-game text that the frame drew.
enum class RaceTextPlace { corner, underLevelComplete, underGameOver };

// The drawing that the frame asks for, at fixed places in the frame. render/
// draws it with OpenGL; a host without a context (the replay tool, the tests,
// the benchmarks) keeps the base class, which draws nothing.
class Scene {
public:
    virtual ~Scene() = default;
    virtual void renderState() {}          // first act of initGame, once per context
    virtual void clear() {}
    virtual void backdrop() {}
    virtual void reset() {}
    virtual void viewTransform(float /*scrollX*/) {}
    virtual void corridor() {}
    virtual void centreLine() {}
    virtual void terrain(const KWterrain&) {}
    virtual void critter(const KWcritter&) {}
    // The whole bullet list in one step, in list order: a game left running
    // flies thousands of them, and a host that draws nothing pays once a frame.
    virtual void bullets(std::span<const KWbullet>) {}
    virtual void character(const KWcharacter&) {}
    virtual void levelCompleteText() {}
    virtual void gameOverText() {}

    // A race against a ghost: a host that races one asks for these, the
    // world's rules never do (with no ghost, a frame is what it always was).
    // The ghost is the player's box in outline, drawn just before the player
    // and so under it; once its run has ended, the mark where it ended
    // instead. After the frame, the difference to the ghost as text.
    virtual void ghost(const Rect& /*box*/) {}
    virtual void ghostEnd(const Rect& /*box*/, bool /*died*/) {}
    virtual void raceText(const char* /*text*/, RaceTextPlace /*place*/) {}
};

// Never null; the host may point it at its own scene before initGame.
extern Scene* scene;
