// libFuzzer: bytes decoded to frames of held keys and dt values, fed straight to
// the world's frame rules (past the counter), with the rules that must hold
// after every frame checked.
//
// Each frame takes two bytes: the keys (bit 0 up, 1 down, 2 left, 3 right,
// 4 ctrl, 5 space, 6 w, 7 d) and the kind of dt; kinds from 16 on take the
// next four bytes as the bits of the float itself.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "world/input_record.h"
#include "world/game.h"
#include "world/keys.h"
#include "world/world_state.h"

namespace {

constexpr int keyBits[8] = {vkUp, vkDown, vkLeft, vkRight, vkControl, vkSpace, vkW, vkD};

float dtOfKind(std::uint8_t kind, const std::uint8_t*& data, std::size_t& size) {
    static const float special[16] = {
        0.0f,
        std::numeric_limits<float>::denorm_min(),
        1e-30f,
        1.0f / 1000,
        1.0f / 60,
        1.0f / 30,
        0.3f,
        0.30000001f,
        2.0f,
        2.0000002f,
        1e3f,
        1e30f,
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        -1.0f / 60,
    };
    if (kind < 16) return special[kind];
    float f = 0;
    if (size >= 4) {
        std::memcpy(&f, data, 4);
        data += 4;
        size -= 4;
    }
    return f;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_frame_step: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    resetWorld();
    inputRecord = InputRecord{};
    initGame();
    int spawnedEver = 0;
    while (size >= 2) {
        const std::uint8_t keys = data[0], kind = data[1];
        data += 2;
        size -= 2;
        const float dt = dtOfKind(kind, data, size);
        inputRecord.held.reset();
        for (int b = 0; b < 8; ++b)
            if (keys & (1 << b)) inputRecord.held.set(std::size_t(keyBits[b]));

        const bool wasAlive = player.alive;
        bool wasDone[8];
        std::memcpy(wasDone, spawnRuleDone, sizeof wasDone);
        const std::size_t crittersBefore = critters.size();
        const std::size_t bulletsBefore = bullets.size();
        std::size_t playerBulletsBefore = 0;
        for (const KWbullet& b : bullets) playerBulletsBefore += b.owner == 0;

        playFrame(dt);

        check(wasAlive || !player.alive, "alive came back");
        int newlySpawned = 0;
        for (int r = 0; r < 8; ++r) {
            check(!wasDone[r] || spawnRuleDone[r], "a spawn rule was undone");
            if (!wasDone[r] && spawnRuleDone[r]) newlySpawned += r == 0 ? 2 : 1;
        }
        spawnedEver += newlySpawned;
        check(spawnedEver <= 9, "more than nine critters spawned");
        check(critters.size() <= crittersBefore + std::size_t(newlySpawned), "critters appeared without a spawn");
        // Shots: one by the player at most (with Ctrl), one by each critter that thought.
        const std::size_t shooters = crittersBefore + std::size_t(newlySpawned);
        check(bullets.size() <= bulletsBefore + 1 + shooters, "more bullets than shots");
        std::size_t playerBullets = 0;
        for (const KWbullet& b : bullets) playerBullets += b.owner == 0;
        const bool ctrl = keys & (1 << 4);
        check(playerBullets <= playerBulletsBefore + (ctrl ? 1 : 0), "a player bullet without Ctrl");
        for (const KWbullet& b : bullets) check(b.owner == 0 || b.owner == 1, "a bullet with another owner");
    }
    return 0;
}
