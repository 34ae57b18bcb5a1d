#include "replay_run.h"

#include "forwarding_scene.h"
#include "record_line.h"
#include "replay_cursor.h"
#include "world/input_record.h"
#include "world/game.h"

namespace {

// Notes which end-of-game texts a frame draws, and passes the drawing on to a
// real scene while one is set.
class TextWatch : public ForwardingScene {
public:
    bool levelComplete = false;
    bool gameOver = false;

    void levelCompleteText() override {
        levelComplete = true;
        ForwardingScene::levelCompleteText();
    }
    void gameOverText() override {
        gameOver = true;
        ForwardingScene::gameOverText();
    }
};

}  // namespace

void holdReplayKeys(unsigned keyMask) { inputRecord.held = replayKeysHeld(keyMask); }

namespace {

// The one loop of both: afterFrame returning false stops it after that frame.
void runFrames(const Replay& replay, Scene* drawing, bool drawEveryFrame,
               const std::function<bool(const FrameReport&)>& afterFrame) {
    TextWatch watch;
    Scene* const hostScene = scene;
    scene = &watch;
    watch.target = drawing;  // the new context's render state
    LineToRecord lines;
    lines.start(replay, inputRecord);
    initGame();
    watch.target = nullptr;

    ReplayCursor cursor(replay);
    FrameReport report;
    while (!cursor.atEnd()) {
        lines.frame(cursor.next(), inputRecord);
        watch.levelComplete = watch.gameOver = false;
        if (drawEveryFrame || cursor.atEnd()) watch.target = drawing;
        stepFrame();
        report.frame = cursor.framesRun();
        report.levelComplete = watch.levelComplete;
        report.gameOver = watch.gameOver;
        if (!afterFrame(report)) break;
    }
    scene = hostScene;
}

}  // namespace

void runReplay(const Replay& replay, Scene* drawing, const std::function<void(const FrameReport&)>& afterFrame,
               bool drawEveryFrame) {
    runFrames(replay, drawing, drawEveryFrame, [&](const FrameReport& report) {
        afterFrame(report);
        return true;
    });
}

void runReplayWhile(const Replay& replay, const std::function<bool(const FrameReport&)>& afterFrame) {
    runFrames(replay, nullptr, false, afterFrame);
}
