// kwrandom SEED FRAMES FPS: prints a replay script of FRAMES frames at about FPS
// frames per second with seeded random keys: a new random key set every 1 to
// 60 frames, and frame times that vary by up to half a frame either way. The
// same arguments give the same script on every machine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "replay/replay_script.h"

namespace {

// splitmix64: small, fixed, and the same everywhere (unlike the distributions
// of the standard library).
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kwrandom SEED FRAMES FPS\n");
        return 2;
    }
    Random random{std::strtoull(argv[1], nullptr, 10)};
    long long frames = std::atoll(argv[2]);
    const long long fps = std::atoll(argv[3]);
    if (frames < 1 || fps < 1) {
        std::fprintf(stderr, "kwrandom: FRAMES and FPS must be at least 1\n");
        return 2;
    }
    const long long ticksPerFrame = 1000;  // frequency: fps * 1000 ticks a second
    std::printf("# kwrandom %s %s %s\n", argv[1], argv[2], argv[3]);
    std::fputs(replayFrequencyLine(fps * ticksPerFrame).c_str(), stdout);
    while (frames > 0) {
        const long long run = std::min<long long>(frames, 1 + (long long)random.below(60));
        const unsigned keys = unsigned(random.below(1u << replayKeyCount));
        // Runs of equal frames, with the frame time drawn once per run.
        const long long ticks = ticksPerFrame / 2 + (long long)random.below(ticksPerFrame + 1);
        // A run of one frame is written as a frame line.
        std::fputs(replayStepLine({run, ticks, keys}).c_str(), stdout);
        frames -= run;
    }
    return 0;
}
