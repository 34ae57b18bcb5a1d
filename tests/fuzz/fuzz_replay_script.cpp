// libFuzzer: kwsim's script reader. Any input is either a script that runs, or
// one malformed line named by its number and a reason; never a crash or a hang.
// Scripts that parse are run when they are short.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "world/game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    Replay replay;
    int line = -1;
    std::string reason;
    if (!parseReplay(in, replay, line, reason)) {
        long lines = 1;
        for (char c : text) lines += c == '\n';
        if (line < 1 || line > lines || reason.empty()) {
            std::fprintf(stderr, "bad report: line %d of %ld: '%s'\n", line, lines, reason.c_str());
            std::abort();
        }
        return 0;
    }
    long long frames = 0;
    for (const ReplayStep& step : replay.steps) frames += step.frames;
    if (frames <= 2000) {
        resetWorld();
        long long seen = 0;
        runReplay(replay, nullptr, [&](const FrameReport& r) { seen = r.frame; });
        if (seen != frames) std::abort();
    }
    return 0;
}
