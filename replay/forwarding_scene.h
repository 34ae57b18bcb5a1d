#pragma once

#include "world/scene.h"

// A scene that passes every drawing step on to another one while `target` is
// set, and draws nothing while it is not. A scene that watches or changes a
// step or two derives from it and overrides only those.
class ForwardingScene : public Scene {
public:
    Scene* target = nullptr;

    void renderState() override { if (target) target->renderState(); }
    void clear() override { if (target) target->clear(); }
    void backdrop() override { if (target) target->backdrop(); }
    void reset() override { if (target) target->reset(); }
    void viewTransform(float scrollX) override { if (target) target->viewTransform(scrollX); }
    void corridor() override { if (target) target->corridor(); }
    void centreLine() override { if (target) target->centreLine(); }
    void terrain(const KWterrain& t) override { if (target) target->terrain(t); }
    void critter(const KWcritter& c) override { if (target) target->critter(c); }
    void bullets(std::span<const KWbullet> list) override { if (target) target->bullets(list); }
    void character(const KWcharacter& p) override { if (target) target->character(p); }
    void levelCompleteText() override { if (target) target->levelCompleteText(); }
    void gameOverText() override { if (target) target->gameOverText(); }
    void ghost(const Rect& box) override { if (target) target->ghost(box); }
    void ghostEnd(const Rect& box, bool died) override { if (target) target->ghostEnd(box, died); }
    void raceText(const char* text, RaceTextPlace place) override { if (target) target->raceText(text, place); }
};
