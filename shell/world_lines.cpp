#include "world_lines.h"

#include "world/world_state.h"

void WorldLines::beforeInit() {
    host_.beforeInit();
    std::fprintf(out_, "open %.6f\n", clockSeconds_());
    std::fflush(out_);
}

bool WorldLines::frame() {
    const bool ok = host_.frame();
    ++frames_;
    std::fprintf(out_, "%lld %.9g %s %.9g %.9g %.9g %zu %.6f\n", frames_, double(frameTime),
                 player.alive ? "true" : "false", double(player.position().x), double(player.position().y),
                 double(player.velocity().y), critters.size(), clockSeconds_());
    std::fflush(out_);
    return ok;
}
