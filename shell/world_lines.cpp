/*
 * Each call goes to the wrapped host first and is logged afterwards, so a line shows the world as
 * that frame left it.
 */
#include "world_lines.h"

#include <cstdlib>

#include "world/world_state.h"

void WorldLines::beforeInit() {
    host_.beforeInit();
    std::fprintf(out_, "open %.6f\n", clockSeconds_());
    std::fflush(out_);
}

bool WorldLines::frame() {
    // The result is kept and returned unchanged, so a frame that reports false still gets its
    // line.
    const bool ok = host_.frame();
    ++frames_;
    std::fprintf(out_, "%lld %.9g %s %.9g %.9g %.9g %zu %.6f %zu\n", frames_, double(frameTime),
                 player.alive ? "true" : "false", double(player.position().x), double(player.position().y),
                 double(player.velocity().y), critters.size(), clockSeconds_(), bullets.size());
    std::fflush(out_);
    return ok;
}

int runWithWorldLines(GameHost& host, std::function<double()> clockSeconds,
                      const std::function<int(GameHost&)>& run, const char* program) {
    const char* const path = std::getenv("KWSHOOTER_WORLD_LINES");
    // An empty value counts as unset: the host then runs unwrapped.
    if (!path || !*path) return run(host);
    std::FILE* const out = std::fopen(path, "w");
    if (!out) {
        std::fprintf(stderr, "%s: cannot write the world lines to %s\n", program, path);
        return 1;
    }
    // The wrapper only borrows the file, which is closed once the run has returned.
    WorldLines writing(host, out, std::move(clockSeconds));
    const int exitCode = run(writing);
    std::fclose(out);
    return exitCode;
}
