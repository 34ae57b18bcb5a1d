#pragma once

#include <string>
#include <vector>

#include "forwarding_scene.h"
#include "world/objects.h"

// A scene that passes every step on to its target (when set) and keeps the
// steps of the latest frame (all but the render state, which belongs to the context), with copies of the objects drawn, so that the same
// picture can be drawn again later: after a display-mode switch, while a replay
// waits for its next frame, or twice for a comparison.
class FrameCapture : public ForwardingScene {
public:
    // Draws the kept frame into a scene, step by step as it was drawn.
    void drawInto(Scene& into) const;
    // Whether the kept frame drew each end-of-game text.
    bool drewLevelComplete() const { return levelComplete_; }
    bool drewGameOver() const { return gameOver_; }
    bool empty() const { return steps_.empty(); }

    void clear() override;        // the first step of a frame: starts a new one
    void backdrop() override;
    void reset() override;
    void viewTransform(float scrollX) override;
    void corridor() override;
    void centreLine() override;
    void terrain(const KWterrain& t) override;
    void critter(const KWcritter& c) override;
    void bullets(std::span<const KWbullet> list) override;
    void character(const KWcharacter& p) override;
    void levelCompleteText() override;
    void gameOverText() override;
    void ghost(const Rect& box) override;
    void ghostEnd(const Rect& box, bool died) override;
    void raceText(const char* text, RaceTextPlace place) override;

private:
    enum class Kind { clear, backdrop, reset, view, corridor, centreLine, terrain, critter, bullets, character,
                      levelComplete, gameOver, ghost, ghostEnd, raceText };
    struct Step {
        Kind kind;
        float scrollX = 0;      // for view
        std::size_t index = 0;  // for the objects: into their own list below; for a race's steps, into theirs
        std::size_t count = 0;  // for bullets: how many from there; for ghostEnd, 1 when it died; for raceText, its place
    };
    void keep(Kind kind) { steps_.push_back({kind}); }

    std::vector<Step> steps_;
    std::vector<KWterrain> terrain_;
    std::vector<KWcritter> critters_;
    std::vector<KWbullet> bullets_;
    std::vector<KWcharacter> characters_;
    std::vector<Rect> ghostBoxes_;
    std::vector<std::string> raceTexts_;
    bool levelComplete_ = false;
    bool gameOver_ = false;
};
