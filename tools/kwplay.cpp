// kwplay: the game in its window, recording every frame the world runs as a
// replay script; or a replay script played in the game window at its recorded
// pace. Both print the last frame's world state as `kwsim --final` does, so a
// recording replayed by kwsim must end in the same line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kwplay_platform.h"
#include "render/render.h"
#include "replay/frame_capture.h"
#include "replay/replay_record.h"
#include "replay/replay_script.h"
#include "replay/replay_watch.h"
#include "replay/world_json.h"
#include "shell/game_window.h"
#include "shell/main_loop.h"
#include "shell/sdl/sdl_game.h"
#include "shell/sdl/sdl_input.h"
#include "world/world_state.h"

namespace {

const char usage[] =
    "usage: kwplay --record FILE\n"
    "       kwplay [--exit] SCRIPT\n"
    "With --record, plays the game exactly as kwshooter does and writes every frame\n"
    "the world runs to FILE as a replay script for kwsim, flushed line by line.\n"
    "Otherwise plays the replay script (standard input for -) in the game window at\n"
    "its recorded pace; the keys do nothing but Escape (quit) and F1 (fullscreen).\n"
    "After the last frame the picture stays until Escape or the window is closed;\n"
    "with --exit the program ends right after it. Both print the last frame's world\n"
    "state on standard output, as kwsim --final prints it.\n";

GLScene gl;
FrameCapture capture;  // draws into gl, and keeps each frame to draw again

void printLine(std::string line) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// --- Recording ---

long long framesRecorded = 0;
std::FILE* recording = nullptr;
bool recordingFailed = false;

void writeLine(const std::string& line) {
    if (std::fwrite(line.data(), 1, line.size(), recording) != line.size() || std::fflush(recording) != 0)
        recordingFailed = true;
}

// The world's frame, then its line, with the keys the world saw.
bool recordFrame() {
    std::string line;
    const bool ok = stepRecordedFrame(gameKeyHeld, line);
    writeLine(line);
    ++framesRecorded;
    return ok;
}

int record(const char* path) {
    recording = std::fopen(path, "wb");
    if (!recording) {
        std::fprintf(stderr, "kwplay: cannot write '%s': %s\n", path, std::strerror(errno));
        return 2;
    }
    std::int64_t frequency = 0;
    sdlCounterFrequency(frequency);
    writeLine(replayFrequencyLine(frequency));
    capture.target = &gl;
    frameStep = recordFrame;
    int exitCode = runGameOnSdl(capture, "kwplay");
    if (framesRecorded > 0)
        printLine(worldStateJson(framesRecorded, frameTime, capture.drewLevelComplete(), capture.drewGameOver()));
    if (std::fclose(recording) != 0) recordingFailed = true;
    if (recordingFailed) {
        std::fprintf(stderr, "kwplay: cannot write '%s': %s\n", path, std::strerror(errno));
        exitCode = 1;
    }
    return exitCode;
}

// --- Playing ---

ReplayWatch watch;  // the script against the real clock
bool exitAtEnd = false;
std::int64_t realFrequency = 1;

// Every frame whose time has come runs, and the last of them is drawn; when
// none has, the last frame is drawn again (after a display-mode switch the new
// window needs it too).
bool playDueFrames() {
    if (!watch.started() && watch.totalFrames() == 0 && exitAtEnd) windowSystem->postQuit();
    if (watch.pass(sdlCounter(), realFrequency)) {
        printLine(watch.stateLine());
        if (exitAtEnd) windowSystem->postQuit();
    }
    return true;
}

int play(const Replay& replay, bool exitWhenDone) {
    exitAtEnd = exitWhenDone;
    answersFromScript = true;
    watch.begin(replay, capture, gl);
    sdlCounterFrequency(realFrequency);
    frameStep = playDueFrames;
    const int exitCode = runGameOnSdl(capture, "kwplay");
    if (watch.framesRun() < watch.totalFrames())
        std::fprintf(stderr, "kwplay: stopped after frame %lld of %lld\n", watch.framesRun(), watch.totalFrames());
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const char* recordPath = nullptr;
    const char* scriptPath = nullptr;
    bool exitWhenDone = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kwplay: --record needs a file name\n%s", usage);
                return 2;
            }
            recordPath = argv[++i];
        } else if (std::strcmp(argv[i], "--exit") == 0) {
            exitWhenDone = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "kwplay: unknown option '%s'\n%s", argv[i], usage);
            return 2;
        } else if (scriptPath) {
            std::fprintf(stderr, "kwplay: more than one script given\n%s", usage);
            return 2;
        } else {
            scriptPath = argv[i];
        }
    }
    if (recordPath && (scriptPath || exitWhenDone)) {
        std::fprintf(stderr, "kwplay: --record takes no script and no --exit\n%s", usage);
        return 2;
    }
    if (recordPath) return record(recordPath);
    if (!scriptPath) {
        std::fprintf(stderr, "kwplay: no script given\n%s", usage);
        return 2;
    }
    Replay replay;
    if (!loadReplay(scriptPath, "kwplay", replay)) return 2;
    return play(replay, exitWhenDone);
}
