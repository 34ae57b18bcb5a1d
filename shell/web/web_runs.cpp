// The page's runs. A game is recorded in memory as kwplay --record records
// one, with the replay library's writer; a replay handed over by the page is
// read with the library's reader (kwsim's checks and messages) and watched as
// kwplay plays one (ReplayWatch). One world, so one run at a time: a new run
// ends the one before, whose recording stays for the page to save. A game may
// race a ghost, any recording the page hands over, read the same way; every
// new game races it again until the player plays alone or watches a replay.
#include "web_runs.h"

#include <emscripten.h>

#include <string>

#include "render/render.h"
#include "replay/ghost.h"
#include "replay/replay_script.h"
#include "replay/run_host.h"
#include "shell/game_window.h"
#include "shell/main_loop.h"
#include "web_live_input.h"
#include "web_page.h"
#include "web_window_system.h"
#include "world/game.h"
#include "world/scene.h"

namespace {

enum class Run { none, game, watch };
Run run = Run::none;

GLScene glScene;
WebWindowSystem webWindows;
WebLiveInput live;
RunHost host(live, glScene);

// The latest game's recording, a replay script. A new game waits for its
// player: its recording (and its line) take the place of the earlier game's
// only with its first frame, so that until then Save takes the earlier one.
std::string recording;
std::string recordedLine;  // its last frame, once the game has ended
std::string recordingHead;  // the new game's frequency line, until its first frame
bool gameBegun = false;     // the game in progress has run a frame
bool gameOverShown = false; // the page has heard that the game in progress is over

Replay watched;
bool completionShown = false;  // the page has heard that the recorded game completed the level
Ghost ghost;  // the one the games race, while host.race() holds it
double completedSeconds = -1;  // the world's time of the frame that completed the recorded game, alive

std::string handedOver;   // a replay's bytes, as the page hands them over
std::string readMessage;  // the reader's word on them
std::string lineOut;      // a line handed to the page

// The loop has ended (its window is closed): the page hears how.
void runEnded(int exitCode) {
    emscripten_cancel_main_loop();
    const bool watching = run == Run::watch;
    if (run == Run::game && gameBegun) {
        recordedLine = host.stateLine();
        showRunLine(false, recordedLine.c_str());
    }
    run = Run::none;
    showRunEnded(watching, exitCode);
}

// Once a game has drawn Game Over or Level Complete (its world runs on), the
// page offers New game.
void noteGameOver() {
    // The drawing keeps the last frame drawn: the game before this one's, until this one's first.
    if (run != Run::game || gameOverShown || !gameBegun) return;
    if (!host.latestFrameEndsGame()) return;
    gameOverShown = true;
    showGameOver();
}

void pass() {
    if (!runLoopPass()) {
        runEnded(loopExitCode);
        return;
    }
    // A canvas made anew (a new run, fullscreen) or resized shows the run's
    // picture at once, also while the page holds the run (no frame runs then):
    // a new game's world at its start, or the latest frame.
    if (webWindows.takeCanvasCleared()) host.redraw();
    // The first frame that completes the level alive makes the recording one
    // that the run archive ranks: the page offers to submit it.
    if (run == Run::game && gameBegun && !completionShown && host.latestFrameCompletes()) {
        completionShown = true;
        completedSeconds = worldSeconds();
        showRunCompleted();
    }
    noteGameOver();
}

void endRun() {
    if (run == Run::none) return;
    closeGameWindow();
    runEnded(0);
}

// A fresh world in a new window, with nothing left of the run before: no
// event that came while nothing ran (the loop starts with no key held).
bool startRun(Run kind) {
    endRun();
    windowSystem = &webWindows;
    shell.project = setProjection;
    webWindows.dropEvents();
    int width = 0, height = 0;
    pageSize(width, height);
    setWindowSizeFromDesktop(width, height);
    resetWorld();
    run = kind;
    if (kind == Run::game) {
        recordingHead.clear();
        gameBegun = false;
        gameOverShown = false;
        completionShown = false;
        completedSeconds = -1;
        host.recordGame([](const std::string& line) {
            if (!gameBegun && recordingHead.empty()) {
                recordingHead = line;
                return;
            }
            if (!gameBegun) {
                recording = std::move(recordingHead);
                recordedLine.clear();
                gameBegun = true;
            }
            recording += line;
        });
    } else {
        host.watchReplay(watched, [] {
            if (host.framesRun() > 0) showRunLine(true, host.stateLine().c_str());
        });
    }
    scene = &host.drawing();
    showRunStarted(kind == Run::watch);
    if (!startGame(host)) {  // its message is on the page already
        run = Run::none;
        showRunEnded(kind == Run::watch, loopExitCode);
        return false;
    }
    emscripten_set_main_loop(pass, 0, false);
    return true;
}

// The replay handed over, read as kwsim reads a file, with frames to watch
// or race (`what`): false, with readMessage saying why, when it does not read
// or holds no frame.
bool readHandedOver(Replay& replay, const char* what) {
    const bool read = readReplay(std::string_view(handedOver), replay, readMessage);
    handedOver.clear();
    if (!read) return false;
    // kwsim takes a replay without frames (its world stays at the start), but
    // there is nothing to watch or race in it: the game in progress goes on.
    if (replay.steps.empty()) {
        readMessage = std::string("it holds no frame to ") + what + " (the file is empty, or holds comments alone)";
        return false;
    }
    return true;
}

}  // namespace

bool startGameRun() { return startRun(Run::game); }

// What the page calls (page.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void kwNewGame() { startGameRun(); }

// Room for a replay of `size` bytes, which the page writes there.
EMSCRIPTEN_KEEPALIVE char* kwReplayBuffer(int size) {
    handedOver.assign(std::size_t(size > 0 ? size : 0), '\0');
    return handedOver.data();
}

// Reads the replay handed over as kwsim reads a file. One that reads ends the
// run in progress and is watched (1); one that does not changes nothing (0).
// Either way kwReplayMessage says what the reader said.
EMSCRIPTEN_KEEPALIVE int kwWatchReplay() {
    Replay replay;
    if (!readHandedOver(replay, "watch")) return 0;
    endRun();  // the watch below must not point at a replay in use
    watched = std::move(replay);
    host.raceAgainst(nullptr);
    startRun(Run::watch);
    return 1;
}

// Reads the replay handed over as a ghost, as kwsim reads a file. One that
// reads ends the run in progress, is worked out through the world, and the
// new game races it (1); one that does not changes nothing (0). Either way
// kwReplayMessage says what the reader said.
EMSCRIPTEN_KEEPALIVE int kwRaceReplay() {
    Replay replay;
    if (!readHandedOver(replay, "race")) return 0;
    endRun();  // the ghost is worked out through the one world
    std::string why;
    ghost.workOut(replay, why);
    host.raceAgainst(&ghost);
    startRun(Run::game);
    return 1;
}

// A new game without the ghost.
EMSCRIPTEN_KEEPALIVE void kwPlayAlone() {
    host.raceAgainst(nullptr);
    startGameRun();
}

// Whether the game in progress (or the next) races a ghost.
EMSCRIPTEN_KEEPALIVE int kwRacing() { return host.race() ? 1 : 0; }

// The race's differences so far, as kwsim --ghost prints them: for the
// page's tests, which hold them against kwsim's.
EMSCRIPTEN_KEEPALIVE const char* kwRaceLines() {
    lineOut = host.race() ? host.race()->differences() : "";
    return lineOut.c_str();
}

// The world's time at the frame that completed the recorded game with the
// player alive, or -1 before one has: the page's best run is the one that
// completes the level soonest.
EMSCRIPTEN_KEEPALIVE double kwCompletedSeconds() { return completedSeconds; }

EMSCRIPTEN_KEEPALIVE const char* kwReplayMessage() { return readMessage.c_str(); }

// The frames the run in progress has run: for the page's tests, which wait
// for a game's first frame.
EMSCRIPTEN_KEEPALIVE int kwFramesRun() { return run == Run::none ? 0 : int(host.framesRun()); }

EMSCRIPTEN_KEEPALIVE const char* kwRecording() { return recording.data(); }
EMSCRIPTEN_KEEPALIVE int kwRecordingSize() { return int(recording.size()); }

// The recording's last frame so far, as kwsim --final gives it.
EMSCRIPTEN_KEEPALIVE const char* kwRecordingLine() {
    lineOut = run == Run::game && gameBegun ? host.stateLine() : recordedLine;
    return lineOut.c_str();
}

}  // extern "C"
