// kwplay: the game in its window, recording every frame the world runs as a
// replay script; or a replay script played in the game window at its recorded
// pace. Both print the last frame's world state as `kwsim --final` does, so a
// recording replayed by kwsim must end in the same line.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/render.h"
#include "replay/ghost_file.h"
#include "replay/replay_script.h"
#include "replay/run_host.h"
#include "shell/game_window.h"
#include "shell/sdl/sdl_game.h"
#include "shell/sdl/sdl_input.h"

namespace {

const char usage[] =
    "usage: kwplay --record FILE [--ghost GHOST]\n"
    "       kwplay [--exit] SCRIPT\n"
    "With --record, plays the game exactly as kwshooter does and writes every frame\n"
    "the world runs to FILE as a replay script for kwsim, flushed line by line;\n"
    "with --ghost, the game races the recording GHOST, as kwshooter --ghost does.\n"
    "Otherwise plays the replay script (standard input for -) in the game window at\n"
    "its recorded pace; the keys do nothing but Escape (quit) and F1 (fullscreen).\n"
    "After the last frame the picture stays until Escape or the window is closed;\n"
    "with --exit the program ends right after it. Both print the last frame's world\n"
    "state on standard output, as kwsim --final prints it.\n";

// The order matters: host is built from references to live and gl, so both must be constructed
// before it and destroyed after it.
GLScene gl;
SdlLiveInput live;
RunHost host(live, gl);

void printLine(std::string line) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Flushed at once because a replay prints its state while the window may still stay open.
    std::fflush(stdout);
}

// The recording's file, held for this kwplay alone: a second kwplay recording
// into the same file would leave it with one of the two runs, and lose the
// other without a word. Emptied only once it is held.
std::FILE* openRecording(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "kwplay: cannot write '%s': %s\n", path, std::strerror(errno));
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            std::fprintf(stderr, "kwplay: '%s' is being recorded by another kwplay; record into another file\n",
                         path);
        else
            std::fprintf(stderr, "kwplay: cannot hold '%s' for recording: %s\n", path, std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ftruncate(fd, 0) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        std::fprintf(stderr, "kwplay: cannot write '%s': %s\n", path, std::strerror(errno));
        ::close(fd);
    }
    return file;
}

int record(const char* path) {
    std::FILE* recording = openRecording(path);
    if (!recording) return 2;
    bool failed = false;
    host.recordGame([&](const std::string& line) {
        if (std::fwrite(line.data(), 1, line.size(), recording) != line.size() || std::fflush(recording) != 0)
            failed = true;
    });
    int exitCode = runGameOnSdl(host, host.drawing(), "kwplay");
    if (host.framesRun() > 0) printLine(host.stateLine());
    if (std::fclose(recording) != 0) failed = true;
    if (failed) {
        std::fprintf(stderr, "kwplay: cannot write '%s': %s\n", path, std::strerror(errno));
        exitCode = 1;
    }
    return exitCode;
}

// The callback prints the state when the replay ends, not when the window closes, and with --exit
// it also asks the window system to quit. The replay is passed on by reference and belongs to
// main, which keeps it alive until this returns.
int play(const Replay& replay, bool exitAtEnd) {
    host.watchReplay(replay, [exitAtEnd] {
        if (host.framesRun() > 0) printLine(host.stateLine());
        if (exitAtEnd) windowSystem->postQuit();
    });
    const int exitCode = runGameOnSdl(host, host.drawing(), "kwplay");
    // Fewer frames than the script holds means the run was ended early. The notice goes to
    // standard error, so standard output carries nothing but the state line.
    if (host.framesRun() < host.totalFrames())
        std::fprintf(stderr, "kwplay: stopped after frame %lld of %lld\n", host.framesRun(), host.totalFrames());
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const char* recordPath = nullptr;
    const char* scriptPath = nullptr;
    const char* ghostPath = nullptr;
    bool exitWhenDone = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kwplay: --record needs a file name\n%s", usage);
                return 2;
            }
            recordPath = argv[++i];
        } else if (std::strcmp(argv[i], "--ghost") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kwplay: --ghost needs a file name\n%s", usage);
                return 2;
            }
            ghostPath = argv[++i];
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
    if (ghostPath && !recordPath) {
        std::fprintf(stderr, "kwplay: --ghost races a game you play: it goes with --record FILE\n%s", usage);
        return 2;
    }
    // Worked out before the window opens (the world is reset after it), and
    // refused in kwsim's words.
    Ghost ghost;
    if (ghostPath) {
        if (!loadGhost(ghostPath, "kwplay", ghost)) return 2;
        host.raceAgainst(&ghost);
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
