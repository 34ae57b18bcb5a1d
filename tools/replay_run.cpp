/*
 * Plays a parsed replay through the game's own stepFrame, with the scripted platform in place of
 * keyboard and clock. For each frame runReplay sets the held keys, moves the counter on, steps the
 * world and hands a report to the callback. A TextWatch stands in as the global scene throughout,
 * so the end-of-game texts are noticed even when nothing is drawn. The scripted state and the
 * scene are globals, so two replays cannot run at once.
 */
#include "replay_run.h"

#include "scripted_platform.h"
#include "world/game.h"
#include "world/scene.h"

namespace {

// Notes which end-of-game texts a frame draws, and passes the drawing on to a
// real scene while one is set.
class TextWatch : public Scene {
public:
    // Both flags are set by the text calls below and cleared by runReplay before each frame, so
    // they tell about one frame only.
    bool levelComplete = false;
    bool gameOver = false;
    Scene* drawing = nullptr;

    void renderState() override { if (drawing) drawing->renderState(); }
    void clear() override { if (drawing) drawing->clear(); }
    void backdrop() override { if (drawing) drawing->backdrop(); }
    void reset() override { if (drawing) drawing->reset(); }
    void viewTransform(float scrollX) override { if (drawing) drawing->viewTransform(scrollX); }
    void corridor() override { if (drawing) drawing->corridor(); }
    void centreLine() override { if (drawing) drawing->centreLine(); }
    void terrain(const KWterrain& t) override { if (drawing) drawing->terrain(t); }
    void critter(const KWcritter& c) override { if (drawing) drawing->critter(c); }
    void bullets(std::span<const KWbullet> list) override { if (drawing) drawing->bullets(list); }
    void character(const KWcharacter& p) override { if (drawing) drawing->character(p); }
    void levelCompleteText() override {
        levelComplete = true;
        if (drawing) drawing->levelCompleteText();
    }
    void gameOverText() override {
        gameOver = true;
        if (drawing) drawing->gameOverText();
    }
};

}  // namespace

// Replaces the whole set of held keys: a key missing from the mask is released. Bit k stands for
// replayKeys[k], so a mask of 9 (bits 0 and 3) holds up and right.
void holdReplayKeys(unsigned keyMask) {
    scripted.held.reset();
    for (unsigned k = 0; k < 10; ++k)
        if (keyMask & (1u << k)) scripted.held.set(std::size_t(replayKeys[k].virtualKey));
}

void runReplay(const Replay& replay, Scene* drawing, const std::function<void(const FrameReport&)>& afterFrame,
               bool drawEveryFrame) {
    TextWatch watch;
    // Put back at the end, because watch is a local and the global pointer would outlive it.
    Scene* const hostScene = scene;
    scene = &watch;
    watch.drawing = drawing;  // the new context's render state
    // Set before initGame, so that the game starts on the script's clock and not on values left by
    // an earlier run.
    scripted.frequency = replay.frequency;
    scripted.counter = 0;
    initGame();
    // Detached again so that frames are stepped without drawing until the loop below attaches it.
    watch.drawing = nullptr;

    long long totalFrames = 0;
    for (const ReplayStep& step : replay.steps) totalFrames += step.frames;

    FrameReport report;
    for (const ReplayStep& step : replay.steps) {
        holdReplayKeys(step.keyMask);
        for (std::int64_t n = 0; n < step.frames; ++n) {
            // Moved on before the step, so the frame sees its own ticks as elapsed time.
            scripted.counter += step.ticks;
            watch.levelComplete = watch.gameOver = false;
            // report.frame still counts the finished frames here: with 90 in total, the scene is
            // attached when it is 89, just before the last one.
            if (drawEveryFrame || report.frame + 1 == totalFrames) watch.drawing = drawing;
            stepFrame();
            ++report.frame;
            report.levelComplete = watch.levelComplete;
            report.gameOver = watch.gameOver;
            // Called between two steps, so the callback can read the world exactly as this frame
            // left it.
            afterFrame(report);
        }
    }
    scene = hostScene;
}
