// One frame step of the world with the drawing going nowhere, at the start
// population, at a full one and with many bullets in flight. The bullet cases
// also time the plain-array floor of their bullets (plain_floor.h) in the same
// run: floor_ns is its time a frame, x_floor the world's time over it.
#include <benchmark/benchmark.h>

#include <chrono>

#include "plain_floor.h"
#include "world/input_record.h"
#include "world/game.h"
#include "world/rules.h"
#include "world/world_state.h"

namespace {

// A world after its first frame, with the counter at a billion ticks a second:
// one tick per frame keeps everything where it is while every rule still runs.
void startWorld() {
    resetWorld();
    inputRecord = InputRecord{};
    inputRecord.frequency = 1000000000;
    initGame();
    inputRecord.counter = 1;
    stepFrame();
}

// Bullets in free air between the ledges, right of the player and clear of the
// critters, so that none is removed and the player is not killed.
void addBullets(int count) {
    for (int i = 0; i < count; ++i) {
        KWbullet b{float(i % 2)};
        b.width = b.height = 0.05f;
        b.centre = {2.0f + 38.0f * float(i) / float(count), -0.5f + float(i % 97) / 97.0f};
        b.box = boxAround(b.centre, 0.05f, 0.05f);
        bullets.push_back(b);
    }
}

void runFrames(benchmark::State& state) {
    for (auto _ : state) {
        inputRecord.counter += 1;
        stepFrame();
    }
    state.counters["critters"] = double(critters.size());
    state.counters["bullets"] = double(bullets.size());
    state.counters["terrain"] = double(terrainPieces.size());
}

// runFrames, then as many moves of the same bullets in plain arrays, by the
// same dt of a nanosecond.
void runFramesBesideTheFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    PlainBullets plain(bullets);
    auto start = Clock::now();
    runFrames(state);
    const double world = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) {
        plain.move(plain.size(), 1e-9f);
        benchmark::ClobberMemory();
    }
    const double floor = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(plain.sum());
    state.counters["floor_ns"] = 1e9 * floor / double(state.iterations());
    state.counters["x_floor"] = world / floor;
}

void StartPopulation(benchmark::State& state) {
    startWorld();
    runFrames(state);
}
BENCHMARK(StartPopulation);

// All eight spawn rules fired: nine critters, and fifty bullets.
void FullPopulation(benchmark::State& state) {
    startWorld();
    for (float px : {5.0f, 12.0f, 20.0f, 30.0f, 35.0f}) {
        KWcharacter probe = player;
        probe.centre.x = px;
        spawnCritters(probe, critters);
    }
    addBullets(50);
    runFrames(state);
}
BENCHMARK(FullPopulation);

void BulletsInFlight(benchmark::State& state) {
    startWorld();
    addBullets(int(state.range(0)));
    runFramesBesideTheFloor(state);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BulletsInFlight)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

// Bullets that have flown out past the corridor's ends, half of them on each side
// and flying on away from it, as a game left running collects them: they can
// never meet anything again.
void addBulletsBeyondTheEnds(int count) {
    for (int i = 0; i < count; ++i) {
        const bool left = i % 2 == 0;
        KWbullet b{float(i % 3 == 0)};
        b.width = b.height = 0.05f;
        const float distance = 2.0f + 50.0f * float(i) / float(count);
        b.centre = {left ? -6.5f - distance : 41.534f + distance, -2.5f + float(i % 89) / 17.8f};
        b.box = boxAround(b.centre, 0.05f, 0.05f);
        b.vel = {left ? -3.5f : 10.0f, 0};
        bullets.push_back(b);
    }
}

void BulletsBeyondTheEnds(benchmark::State& state) {
    startWorld();
    addBulletsBeyondTheEnds(int(state.range(0)));
    runFramesBesideTheFloor(state);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BulletsBeyondTheEnds)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

// Only moving the same bullet objects, as the frame's bullet loop does, with no
// rule, collision or drawing around it.
void MovingBulletsOnly(benchmark::State& state) {
    startWorld();
    addBulletsBeyondTheEnds(int(state.range(0)));
    for (auto _ : state) {
        for (std::size_t i = 0; i < bullets.size(); ++i) bullets[i].update(1e-9f);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(MovingBulletsOnly)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
