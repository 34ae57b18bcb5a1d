// kwsim: the game world driven by a replay script instead of a keyboard and a
// clock. Prints the world after every frame as JSON Lines.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/line_output.h"
#include "lib/png_frame.h"
#include "lib/png_program.h"
#include "replay/ghost_file.h"
#include "replay/race.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "world/input_record.h"
#include "replay/world_json.h"
#include "lib/stdout_binary.h"
#include "world/world_state.h"

namespace {

const char usage[] =
    "usage: kwsim [--final] [--png FILE] [SCRIPT]\n"
    "       kwsim --ghost GHOST [--png FILE] [SCRIPT]\n"
    "Runs the game world headless from a replay script (standard input when SCRIPT\n"
    "is absent or -) and prints the world after every frame as JSON Lines.\n"
    "  --final        print only the last frame's line\n"
    "  --png FILE     also draw the last frame with the game's OpenGL code at 1536x864\n"
    "                 and write it to FILE as a PNG image; needs an X display (DISPLAY)\n"
    "  --ghost GHOST  race the script against the recording GHOST instead: print the\n"
    "                 difference to it at each of the corridor's sixteen platforms and\n"
    "                 at the end, one line each (the script's time there less the\n"
    "                 ghost's, in seconds); --png draws the ghost in the picture too\n";

// KWSIM_WORKERS, read once: the threads that write the lines, whatever the
// cores (0: each line written as its frame ends); unset, the cores decide.
bool lineWorkers(int& workers) {
    workers = LineOutput::byTheCores;
    const char* text = std::getenv("KWSIM_WORKERS");
    if (!text) return true;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (*text >= '0' && *text <= '9' && *end == '\0' && errno == 0 && n <= LineOutput::mostWorkers) {
        workers = int(n);
        return true;
    }
    std::fprintf(stderr, "kwsim: KWSIM_WORKERS is '%s', not a number of threads from 0 to %d\n", text,
                 LineOutput::mostWorkers);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    binaryStandardOutput();
    bool finalOnly = false;
    const char* path = nullptr;
    const char* pngPath = nullptr;
    const char* ghostPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--final") == 0) {
            finalOnly = true;
        } else if (std::strcmp(argv[i], "--png") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kwsim: --png needs a file name\n%s", usage);
                return 2;
            }
            pngPath = argv[++i];
        } else if (std::strcmp(argv[i], "--ghost") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kwsim: --ghost needs a file name\n%s", usage);
                return 2;
            }
            ghostPath = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "kwsim: unknown option '%s'\n%s", argv[i], usage);
            return 2;
        } else if (path) {
            std::fprintf(stderr, "kwsim: more than one script given\n%s", usage);
            return 2;
        } else {
            path = argv[i];
        }
    }

    if (ghostPath && finalOnly) {
        std::fprintf(stderr, "kwsim: --ghost prints the differences, not the world's lines: it takes no --final\n%s",
                     usage);
        return 2;
    }
    int workers = 0;
    if (!lineWorkers(workers)) return 2;
    if (pngPath && !handOverToDrawingProgram(argv)) return 1;
    Replay replay;
    if (!loadReplay(path, "kwsim", replay)) return 2;
    // Worked out before the run, through the same world, which it leaves reset.
    Ghost ghost;
    if (ghostPath && !loadGhost(ghostPath, "kwsim", ghost)) return 2;

    PngFrame png;
    if (pngPath) {
        std::string error;
        if (!png.open(error)) {
            std::fprintf(stderr, "kwsim: --png: %s\n", error.c_str());
            return 1;
        }
    }
    bool written = true;
    if (ghostPath) {
        Race race(ghost);
        race.target = pngPath ? png.scene() : nullptr;
        runReplay(replay, &race, [&](const FrameReport& report) { race.afterFrame(report.levelComplete, report.gameOver); });
        const std::string differences = race.differences();
        written = std::fwrite(differences.data(), 1, differences.size(), stdout) == differences.size();
    } else {
        FrameReport last;
        LineOutput lines(workers);
        runReplay(replay, pngPath ? png.scene() : nullptr, [&](const FrameReport& report) {
            if (finalOnly)
                last = report;
            else
                lines.frame(report.frame, frameTime, report.levelComplete, report.gameOver);
        });
        if (finalOnly && last.frame > 0) lines.frame(last.frame, frameTime, last.levelComplete, last.gameOver);
        written = lines.finish();
    }
    if (pngPath) {
        std::string error;
        if (!png.save(pngPath, error)) {
            std::fprintf(stderr, "kwsim: --png: %s\n", error.c_str());
            return 1;
        }
    }
    if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kwsim: cannot write the output\n");
        return 1;
    }
    return 0;
}
