// frame_bench_sdl [FRAMES [ROUNDS]]: frames per second at the game window's size,
// under whatever X server DISPLAY names (the README runs it under Xvfb with
// Mesa's llvmpipe). In each round, one after the other:
//   bare     glClear and a buffer swap, nothing else
//   minimal  the start scene's immediate-mode calls, written out by hand
//   drawing  the game's frame step and drawing code on a plain window
//   bullets  the same with 10,000 bullets in flight beyond the view
//   game     the game's own loop: shell, world and drawing (runGame)
//   game+pad the same with a gamepad plugged in (SDL's virtual joystick)
//   shell    the game's loop on the null layer (shell/null/): shell and world,
//            no window and nothing drawn
//   run      the winning replay's frames, each drawn as the game draws it
//   race     the same frames raced against the winning run at 144 frames a
//            second: the ghost drawn in each, the difference written from the
//            first platform on (the race's whole cost, world-side and GL)
// and prints the rates and their ratios to the minimal scene, what reading
// the pads costs a frame, and what the race costs a frame beside the run, with
// the drawing and without it (its bookkeeping alone).
//
// frame_bench_sdl --count run|race FRAMES draws only the first FRAMES frames of
// the run or the race, in countedFrames, for an instruction count that no
// other load on the machine changes (bench/run-benchmarks.sh runs both under
// callgrind, with Mesa's rasterizer in the drawing thread).
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/render.h"
#include "replay/ghost.h"
#include "replay/race.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "shell/game_window.h"
#include "shell/gamepad.h"
#include "shell/live_play.h"
#include "shell/main_loop.h"
#include "shell/null/end_after_frames.h"
#include "shell/null/null_live_input.h"
#include "tools/lib/gl_window.h"
#include "shell/sdl/sdl_input.h"
#include "shell/sdl/sdl_window_system.h"
#include "tests/sdl/virtual_pad.h"
#include "world/game.h"
#include "world/keys.h"
#include "world/rules.h"
#include "world/world_state.h"
#include "shell/shell_state.h"

namespace {

constexpr int W = 1536, H = 864;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The scene of the first frames written as bare GL: the same primitives in the
// same order and colours, with none of the game's structure around them.
struct Quad {
    float l, r, b, t, red, green, blue;
};

std::vector<Quad> startSceneQuads() {
    std::vector<Quad> q;
    for (const KWterrain& t : terrainPieces) q.push_back({t.box.left, t.box.right, t.box.bottom, t.box.top, 0.7f, 1, 0.5f});
    for (const KWcritter& c : critters) {
        q.push_back({c.box.left, c.box.right, c.box.bottom, c.box.top, 1, 1, 0.5f});
        const float x = c.centre.x - c.width * 0.5f;
        q.push_back({x - 0.1f, x + 0.1f, c.centre.y - 0.02f, c.centre.y + 0.02f, 0.5f, 0.5f, 0.5f});
    }
    q.push_back({player.box.left, player.box.right, player.box.bottom, player.box.top, 0.5f, 1, 1});
    const float x = player.centre.x + player.width * 0.5f;
    q.push_back({x - 0.3f, x + 0.3f, player.centre.y - 0.02f, player.centre.y + 0.02f, 0.5f, 0.5f, 0.5f});
    return q;
}

void drawMinimalFrame(const std::vector<Quad>& quads) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0, 0, -10.1f);
    glColor3f(0, 0.7f, 0.5f);
    glBegin(GL_QUADS);
    glVertex3f(-15, -10, 0), glVertex3f(-15, 10, 0), glVertex3f(15, 10, 0), glVertex3f(15, -10, 0);
    glEnd();
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-6.5f, -3.5f, 0), glVertex3f(-6.5f, 3.5f, 0), glVertex3f(41.5f, 3.5f, 0), glVertex3f(41.5f, -3.5f, 0);
    glEnd();
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_LINES);
    glVertex3f(-6.5f, 0, 0), glVertex3f(41.535f, 0, 0);
    glEnd();
    for (const Quad& q : quads) {
        glColor3f(q.red, q.green, q.blue);
        glBegin(GL_QUADS);
        glVertex3f(q.l, q.b, 0), glVertex3f(q.l, q.t, 0), glVertex3f(q.r, q.t, 0), glVertex3f(q.r, q.b, 0);
        glEnd();
    }
}

// The SDL layer, ending the loop with Escape after a number of presented frames.
using CountingWindowSystem = EndAfterFrames<SdlWindowSystem>;

struct Rates {
    std::vector<double> bare, minimal, drawing, bullets, game, gameWithPad, shell, run, race;
    std::vector<double> runSteps, raceSteps;  // seconds a frame with nothing drawn
    double padReadNone = 0, padReadOne = 0;    // nanoseconds an empty round of events, without a pad and with one
};

// A replay's frames through `drawing`, every one drawn, a buffer swap after
// each when there is a window; with a race, its bookkeeping after each too.
// Seconds a frame.
double replayFrames(const Replay& replay, Scene* drawing, Race* race, GLWindow* window) {
    resetWorld();
    if (race) race->start();
    const auto start = Clock::now();
    runReplay(replay, drawing, [&](const FrameReport& r) {
        if (race) race->afterFrame(r.levelComplete, r.gameOver);
        if (window) window->swap();
    }, true);
    if (window) glFinish();
    long long frames = 0;
    for (const ReplayStep& step : replay.steps) frames += step.frames;
    return secondsSince(start) / double(frames);
}

// A pad plugged in for a while (SDL's virtual joystick).
class VirtualPad {
public:
    VirtualPad() {
        index_ = attachVirtualPad("Benchmark pad");
    }
    ~VirtualPad() {
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }

private:
    int index_ = -1;
};

// The game's loop on the SDL layer; with a pad, the pad is there from the start.
double gameLoopRate(int frames, bool withPad, Scene& drawing, Scene& none) {
    resetWorld();
    std::optional<VirtualPad> pad;
    if (withPad) pad.emplace();
    CountingWindowSystem sdl;
    sdl.frameLimit = frames;
    windowSystem = &sdl;
    shell.project = setProjection;
    scene = &drawing;
    std::fill(std::begin(keyDown), std::end(keyDown), 0);
    SdlLiveInput live;
    LivePlay play(live);
    const auto start = Clock::now();
    if (runGame(play) != 0) std::exit(1);
    const double rate = sdl.framesShown / secondsSince(start);
    if (withPad && gamepads.attached() != 1) {
        std::fprintf(stderr, "frame_bench_sdl: the pad was not taken\n");
        std::exit(1);
    }
    sdl.closePads();
    scene = &none;
    windowSystem = nullptr;
    shell.project = nullptr;
    return rate;
}

// The game's loop on the null layer: the shell and the world, no window and
// nothing drawn; what the game's loop costs beside its drawing.
double shellLoopRate(int frames, Scene& none) {
    resetWorld();
    EndAfterFrames<NullWindowSystem> null;
    null.frameLimit = frames;
    null.ticksPerSwap = 16667;
    windowSystem = &null;
    scene = &none;
    NullLiveInput live(null);
    LivePlay play(live);
    const auto start = Clock::now();
    if (runGame(play) != 0) std::exit(1);
    const double rate = null.framesShown / secondsSince(start);
    windowSystem = nullptr;
    return rate;
}

// A round of events with nothing pending, as the loop drains it before every
// frame: SDL pumps its events, then the layer reads every pad and updates the
// keys they hold. Nanoseconds a round.
double padReadCost(bool withPad) {
    std::optional<VirtualPad> pad;
    if (withPad) pad.emplace();
    CountingWindowSystem sdl;
    WindowEvent e;
    while (sdl.pollEvent(e)) {
    }
    const int reads = 100000;
    const auto start = Clock::now();
    for (int i = 0; i < reads; ++i)
        while (sdl.pollEvent(e)) {
        }
    const double ns = 1e9 * secondsSince(start) / reads;
    sdl.closePads();
    return ns;
}

// Bullets flown out past the corridor's ends and on away from it, half on each
// side, as a game left running collects them: never on the screen.
void addBulletsBeyondTheView(int count) {
    for (int i = 0; i < count; ++i) {
        const bool left = i % 2 == 0;
        const float distance = 10.0f + 50.0f * float(i) / float(count);
        KWbullet b = makeBullet(1, {left ? -6.5f - distance : 41.5f + distance, -2.5f + float(i % 89) / 17.8f},
                                {left ? -3.5f : 10.0f, 0});
        bullets.push_back(b);
    }
}

// The frames that --count counts, apart, so that callgrind can collect them alone.
[[gnu::noinline]] void countedFrames(const Replay& replay, Scene* drawing, Race* race, GLWindow* window) {
    replayFrames(replay, drawing, race, window);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char usage[] =
    "usage: frame_bench_sdl [FRAMES [ROUNDS]]\n"
    "       frame_bench_sdl --count run|race FRAMES\n";

// What the command line asks for: rounds of every row, or one counted run.
struct CommandLine {
    int frames = 300, rounds = 5;
    bool counting = false, racing = false;
    long long countedFrames = 0;
};

bool positive(const std::string& text, long long most, long long& value) {
    std::size_t used = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size() && value > 0 && value <= most;
}

bool positive(const std::string& text, int& value) {
    long long v = 0;
    if (!positive(text, INT_MAX, v)) return false;
    value = int(v);
    return true;
}

bool readCommandLine(int argc, char** argv, CommandLine& line) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    bool ok;
    if (!args.empty() && args[0] == "--count") {
        line.counting = true;
        line.racing = args.size() > 1 && args[1] == "race";
        ok = args.size() == 3 && (line.racing || args[1] == "run") && positive(args[2], LLONG_MAX, line.countedFrames);
    } else {
        ok = args.size() <= 2 && (args.size() < 1 || positive(args[0], line.frames)) &&
             (args.size() < 2 || positive(args[1], line.rounds));
    }
    if (!ok) std::fputs(usage, stderr);
    return ok;
}

bool startSdl() {
    // The game starts SDL's game controllers too; a hidden or unfocused
    // window still reads its pads here.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) == 0) return true;
    std::fprintf(stderr, "frame_bench_sdl: %s\n", sdlError().c_str());
    return false;
}

bool openWindow(GLWindow& window) {
    std::string error;
    if (window.open(W, H, true, error)) return true;
    std::fprintf(stderr, "frame_bench_sdl: %s\n", error.c_str());
    return false;
}

// What the rows draw and run: the game's drawing and none, the winning run,
// and the race of it against the same run at 144 frames a second, drawn and not.
struct Bench {
    GLScene glScene;
    Scene none;
    Replay run, fast;
    Ghost ghost;
    Race race{ghost}, raceUndrawn{ghost};

    bool load() {
        if (!loadReplay(REPLAY_DIR "/win.replay", "frame_bench_sdl", run) ||
            !loadReplay(REPLAY_DIR "/ghosts/win_144fps.replay", "frame_bench_sdl", fast))
            return false;
        std::string why;
        if (!ghost.workOut(fast, why)) {
            std::fprintf(stderr, "frame_bench_sdl: the ghost: %s\n", why.c_str());
            return false;
        }
        race.target = &glScene;
        raceUndrawn.target = &none;
        return true;
    }
};

// --count: the run's first FRAMES frames, or the race's, in countedFrames.
int countFirstFrames(const CommandLine& line, Bench& bench) {
    Replay first = bench.run;
    long long left = line.countedFrames;
    for (auto step = first.steps.begin(); step != first.steps.end(); ++step) {
        if (left <= 0) {
            first.steps.erase(step, first.steps.end());
            break;
        }
        step->frames = std::min<std::int64_t>(step->frames, left);
        left -= step->frames;
    }
    GLWindow window;
    if (!openWindow(window)) return 1;
    Race* race = line.racing ? &bench.race : nullptr;
    countedFrames(first, race ? static_cast<Scene*>(race) : &bench.glScene, race, &window);
    SDL_Quit();
    return 0;
}

// The rows, frames a second each (the window's render state set up before the first).

double bareRate(GLWindow& window, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.swap();
    }
    glFinish();
    return frames / secondsSince(start);
}

double minimalRate(GLWindow& window, int frames, Bench& bench) {
    resetWorld();
    scene = &bench.none;
    initGame();
    stepFrame();
    const std::vector<Quad> quads = startSceneQuads();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        drawMinimalFrame(quads);
        window.swap();
    }
    glFinish();
    return frames / secondsSince(start);
}

// `drawing`, and `bullets` with that many bullets beyond the view.
double drawingRate(GLWindow& window, int frames, int bulletsBeyond, Bench& bench) {
    resetWorld();
    scene = &bench.glScene;
    initGame();
    addBulletsBeyondTheView(bulletsBeyond);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        stepFrame();
        window.swap();
    }
    glFinish();
    const double rate = frames / secondsSince(start);
    scene = &bench.none;
    return rate;
}

// `run` and `race` side by side, drawn, which goes first alternating from
// round to round; and the same with nothing drawn, 20 times each (seconds a frame).
void runAndRaceDrawn(int round, GLWindow& window, Bench& bench, Rates& rates) {
    for (int order = 0; order < 2; ++order) {
        if ((order == 0) == (round % 2 == 0))
            rates.run.push_back(1 / replayFrames(bench.run, &bench.glScene, nullptr, &window));
        else
            rates.race.push_back(1 / replayFrames(bench.run, &bench.race, &bench.race, &window));
    }
}

void runAndRaceUndrawn(int round, Bench& bench, Rates& rates) {
    for (int order = 0; order < 2; ++order) {
        for (int again = 0; again < 20; ++again) {
            if ((order == 0) == (round % 2 == 0))
                rates.runSteps.push_back(replayFrames(bench.run, &bench.none, nullptr, nullptr));
            else
                rates.raceSteps.push_back(replayFrames(bench.run, &bench.raceUndrawn, &bench.raceUndrawn, nullptr));
        }
    }
}

// One round of every row: those on the benchmark's window first, in it.
bool measureRound(int round, int frames, Bench& bench, Rates& rates) {
    {
        GLWindow window;
        if (!openWindow(window)) return false;
        setRenderState();
        glClearColor(0, 0, 0, 0.5f);
        rates.bare.push_back(bareRate(window, frames));
        rates.minimal.push_back(minimalRate(window, frames, bench));
        rates.drawing.push_back(drawingRate(window, frames, 0, bench));
        rates.bullets.push_back(drawingRate(window, frames, 10000, bench));
        runAndRaceDrawn(round, window, bench, rates);
    }
    runAndRaceUndrawn(round, bench, rates);
    rates.game.push_back(gameLoopRate(frames, false, bench.glScene, bench.none));
    rates.gameWithPad.push_back(gameLoopRate(frames, true, bench.glScene, bench.none));
    rates.shell.push_back(shellLoopRate(frames, bench.none));
    return true;
}

void printRates(const Rates& rates, int frames, int rounds) {
    const double minimal = median(rates.minimal);
    std::printf("%-8s %10s %10s\n", "loop", "frames/s", "/minimal");
    for (auto [name, list] : {std::pair{"bare", &rates.bare}, {"minimal", &rates.minimal},
                              {"drawing", &rates.drawing}, {"bullets", &rates.bullets}, {"game", &rates.game},
                              {"game+pad", &rates.gameWithPad}, {"shell", &rates.shell}, {"run", &rates.run}, {"race", &rates.race}})
        std::printf("%-8s %10.1f %9.1f%%\n", name, median(*list), 100 * median(*list) / minimal);
    std::printf("bullets/drawing: %.1f%% (10,000 bullets beyond the view against none; goal at least 90%%)\n",
                100 * median(rates.bullets) / median(rates.drawing));
    std::printf("game+pad/game: %.1f%%; an empty round of events (SDL's pump, the pads read): %.0f ns with\n"
                "no pad, %.0f ns with one\n",
                100 * median(rates.gameWithPad) / median(rates.game), rates.padReadNone, rates.padReadOne);
    std::printf("race/run: a frame costs %.1f%% more with the ghost (goal at most 2%%): %.3f ms against %.3f ms;\n"
                "nothing drawn, the world's step and the race's bookkeeping: %.2f us against %.2f us a frame (%+.1f%%)\n",
                100 * (median(rates.run) / median(rates.race) - 1), 1e3 / median(rates.race), 1e3 / median(rates.run),
                1e6 * median(rates.raceSteps), 1e6 * median(rates.runSteps),
                100 * (median(rates.raceSteps) / median(rates.runSteps) - 1));
    std::printf("(%d frames a loop at %dx%d, the run and the race the winning replay's 1,032; median of %d\n"
                " alternating rounds; the game loop includes opening and closing its window)\n", frames, W, H, rounds);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (!readCommandLine(argc, argv, line)) return 2;
    if (!startSdl()) return 1;
    windowWidth = W;
    windowHeight = H;
    Bench bench;
    if (!bench.load()) return 1;
    if (line.counting) return countFirstFrames(line, bench);
    Rates rates;
    for (int round = 0; round < line.rounds; ++round)
        if (!measureRound(round, line.frames, bench, rates)) return 1;
    rates.padReadNone = padReadCost(false);
    rates.padReadOne = padReadCost(true);
    SDL_Quit();
    printRates(rates, line.frames, line.rounds);
    return 0;
}
