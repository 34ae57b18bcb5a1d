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

// What the command line asks for.
struct Options {
    bool finalOnly = false;
    const char* path = nullptr;       // the script: standard input when absent or -
    const char* pngPath = nullptr;
    const char* ghostPath = nullptr;
};

// The options, a row each: a flag, or a name followed by a file name.
struct OptionRow {
    const char* name;
    bool Options::*flag;
    const char* Options::*file;
};
const OptionRow optionRows[] = {
    {"--final", &Options::finalOnly, nullptr},
    {"--png", nullptr, &Options::pngPath},
    {"--ghost", nullptr, &Options::ghostPath},
};

const OptionRow* optionNamed(const char* name) {
    for (const OptionRow& row : optionRows)
        if (std::strcmp(name, row.name) == 0) return &row;
    return nullptr;
}

const int goOn = -1;  // readOptions: the command line asks for a run

// The command line into `o`: goOn, or the status to exit with (the usage
// printed, or the refusal with it).
int readOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        if (const OptionRow* row = optionNamed(argv[i])) {
            if (row->flag) {
                o.*row->flag = true;
                continue;
            }
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kwsim: %s needs a file name\n%s", row->name, usage);
                return 2;
            }
            o.*row->file = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "kwsim: unknown option '%s'\n%s", argv[i], usage);
            return 2;
        } else if (o.path) {
            std::fprintf(stderr, "kwsim: more than one script given\n%s", usage);
            return 2;
        } else {
            o.path = argv[i];
        }
    }
    if (o.ghostPath && o.finalOnly) {
        std::fprintf(stderr, "kwsim: --ghost prints the differences, not the world's lines: it takes no --final\n%s",
                     usage);
        return 2;
    }
    return goOn;
}

// --ghost: the script raced against the ghost, its differences written out.
bool writeRace(const Replay& replay, const Ghost& ghost, Scene* picture) {
    Race race(ghost);
    race.target = picture;
    runReplay(replay, &race, [&](const FrameReport& report) { race.afterFrame(report.levelComplete, report.gameOver); });
    const std::string differences = race.differences();
    return std::fwrite(differences.data(), 1, differences.size(), stdout) == differences.size();
}

// The plain run: the world's line after every frame, or after the last alone.
bool writeWorld(const Replay& replay, bool finalOnly, int workers, Scene* picture) {
    FrameReport last;
    LineOutput lines(workers);
    runReplay(replay, picture, [&](const FrameReport& report) {
        if (finalOnly)
            last = report;
        else
            lines.frame(report.frame, frameTime, report.levelComplete, report.gameOver);
    });
    if (finalOnly && last.frame > 0) lines.frame(last.frame, frameTime, last.levelComplete, last.gameOver);
    return lines.finish();
}

// --png's picture opened, or saved: false, with the message, when it fails.
bool pictureOk(bool done, const std::string& error) {
    if (done) return true;
    std::fprintf(stderr, "kwsim: --png: %s\n", error.c_str());
    return false;
}

// After the run: the picture saved and the output flushed; the exit status.
int finish(const Options& o, PngFrame& png, bool written) {
    std::string error;
    if (o.pngPath && !pictureOk(png.save(o.pngPath, error), error)) return 1;
    if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kwsim: cannot write the output\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    binaryStandardOutput();
    Options o;
    if (const int status = readOptions(argc, argv, o); status != goOn) return status;
    int workers = 0;
    if (!lineWorkers(workers)) return 2;
    // Where kwsim-png draws the pictures, a --png run goes on there, before any reading.
    if (o.pngPath && !handOverToDrawingProgram(argv)) return 1;
    Replay replay;
    if (!loadReplay(o.path, "kwsim", replay)) return 2;
    // Worked out before the run, through the same world, which it leaves reset.
    Ghost ghost;
    if (o.ghostPath && !loadGhost(o.ghostPath, "kwsim", ghost)) return 2;

    PngFrame png;
    std::string error;
    if (o.pngPath && !pictureOk(png.open(error), error)) return 1;
    Scene* picture = o.pngPath ? png.scene() : nullptr;
    const bool written = o.ghostPath ? writeRace(replay, ghost, picture) : writeWorld(replay, o.finalOnly, workers, picture);
    return finish(o, png, written);
}
