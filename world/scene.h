#pragma once

#include <span>

class KWterrain;
class KWcharacter;
class KWcritter;
class KWbullet;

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
};

// Never null; the host may point it at its own scene before initGame.
extern Scene* scene;
