#pragma once

#include <string>
#include <vector>

#include "world/input_record.h"
#include "world/objects.h"
#include "world/scene.h"

// Writes down every drawing request of the frame, in order, with what it needs
// to tell the requests apart ("view -0.5", "critter 3").
class RecordingScene : public Scene {
public:
    std::vector<std::string> log;
    int bulletSteps = 0;

    void renderState() override { note("renderState"); }
    void clear() override { note("clear"); }
    void backdrop() override { note("backdrop"); }
    void reset() override { note("reset"); }
    void viewTransform(float scrollX) override { note(number("view ", scrollX)); }
    void corridor() override { note("corridor"); }
    void centreLine() override { note("centreLine"); }
    void terrain(const KWterrain& t) override { note(number("terrain ", t.position().x)); }
    void critter(const KWcritter& c) override { note(number("critter ", c.position().x)); }
    // One entry for each bullet, as drawn; bulletSteps counts the scene steps.
    void bullets(std::span<const KWbullet> list) override {
        ++bulletSteps;
        for (const KWbullet& b : list) note("bullet " + std::to_string(b.owner));
    }
    void character(const KWcharacter&) override { note("player"); }
    void levelCompleteText() override { note("Level Complete"); }
    void gameOverText() override { note("Game Over"); }

    // "terrain 17.517": a label and a float with its trailing zeros cut.
    static std::string number(const char* label, float v) {
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return label + s;
    }

private:
    void note(std::string what) {
        if (inputRecord.counterReads != seenReads) {
            seenReads = inputRecord.counterReads;
            log.push_back("counter");
        }
        log.push_back(std::move(what));
    }
    long seenReads = inputRecord.counterReads;
};
