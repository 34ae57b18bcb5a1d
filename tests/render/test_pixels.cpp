// Real frames drawn by the game's OpenGL code in a real context (Mesa under
// Xvfb), read back and checked at screen positions computed from the projection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "render/render.h"
#include "replay/frame_capture.h"
#include "replay/ghost.h"
#include "replay/race.h"
#include "replay/record_line.h"
#include "replay/replay_run.h"
#include "replay/replay_script.h"
#include "world/input_record.h"
#include "tools/lib/gl_window.h"
#include "tools/lib/png_file.h"
#include "world/game.h"
#include "world/keys.h"
#include "world/world_state.h"

namespace {

constexpr int W = 1536, H = 864;

struct Colour {
    int r, g, b;
};

// The colour table as bytes: components times 255.
constexpr Colour backdropColour{0, 178, 127};
constexpr Colour black{0, 0, 0};
constexpr Colour centreLineColour{204, 204, 204};
constexpr Colour terrainColour{178, 255, 127};
constexpr Colour critterColour{255, 255, 127};
constexpr Colour playerColour{127, 255, 255};
constexpr Colour ghostColour{255, 102, 255};
constexpr Colour white{255, 255, 255};

// Where a point of the world plane lands in the image (top row 0).
struct Pixel {
    int x, y;
};
Pixel onScreen(float worldX, float worldY, float scroll) {
    const double pi = std::acos(-1.0);
    const double f = 1 / std::tan(22.5 * pi / 180);
    const double aspect = double(W) / H;
    const double nx = f / aspect * (double(worldX) + scroll) / 10, ny = f * double(worldY) / 10;
    return {int((nx + 1) / 2 * W), H - 1 - int((ny + 1) / 2 * H)};
}

class Pixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        window = new GLWindow;
        if (!window->open(W, H, false, error)) windowError = error;
    }
    static void TearDownTestSuite() { delete window; }

    void SetUp() override {
        ASSERT_TRUE(windowError.empty()) << windowError;
        resetWorld();
        inputRecord = InputRecord{};
        inputRecord.frequency = 60;
        scene = &gl;
        initGame();
        scene = &none;
    }
    void TearDown() override {
        scene = &none;
        // A failed frame is kept only when asked for: tests leave no files behind.
        const char* keep = std::getenv("KW_KEEP_TEST_FILES");
        if (HasFailure() && !(keep && std::string(keep) == "1")) {
            ADD_FAILURE() << "KW_KEEP_TEST_FILES=1 keeps the frame that failed in " << PIXEL_FAILURE_DIR;
        } else if (HasFailure()) {
            const std::string path = std::string(PIXEL_FAILURE_DIR) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
            std::string error;
            if (writePng(path, image, W, H, error))
                ADD_FAILURE() << "the frame that failed is saved as " << path;
            else
                ADD_FAILURE() << error;
        }
    }

    // Runs frames of 1/60 s with the keys held, drawing only the last one.
    void play(int frames, std::initializer_list<int> keys = {}) {
        inputRecord.held.reset();
        for (int k : keys) inputRecord.held.set(std::size_t(k));
        for (int i = 0; i < frames; ++i) {
            if (i + 1 == frames) {
                scene = &gl;
                drawnScroll = scrollX;
            }
            inputRecord.counter += 1;
            stepFrame();
        }
        scene = &none;
        image = readBackBuffer(W, H);
    }

    // The first frames of a replay script, drawing only the last of them.
    void playReplay(const std::string& path, long frames) {
        std::ifstream in(path);
        Replay replay;
        int line = 0;
        std::string reason;
        ASSERT_TRUE(parseReplay(in, replay, line, reason)) << path << ": " << reason;
        ASSERT_EQ(replay.frequency, inputRecord.frequency);
        long done = 0;
        LineToRecord lines;
        for (const ReplayStep& step : replay.steps) {
            for (std::int64_t n = 0; n < step.frames && done < frames; ++n, ++done) {
                if (done + 1 == frames) {
                    scene = &gl;
                    drawnScroll = scrollX;
                }
                lines.frame(step, inputRecord);
                stepFrame();
            }
        }
        scene = &none;
        image = readBackBuffer(W, H);
    }

    Colour at(Pixel p) const {
        const unsigned char* c = &image[(std::size_t(p.y) * W + std::size_t(p.x)) * 3];
        return {c[0], c[1], c[2]};
    }
    static bool near(Colour a, Colour b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    }
    void expectColour(float worldX, float worldY, Colour expected, const char* what) {
        const Pixel p = onScreen(worldX, worldY, drawnScroll);
        ASSERT_TRUE(p.x >= 0 && p.x < W && p.y >= 0 && p.y < H) << what << " is off the screen";
        const Colour c = at(p);
        EXPECT_TRUE(near(c, expected)) << what << " at pixel (" << p.x << ", " << p.y << ") is (" << c.r << ", "
                                       << c.g << ", " << c.b << "), expected (" << expected.r << ", " << expected.g
                                       << ", " << expected.b << ")";
    }
    int countNear(int x0, int y0, int x1, int y1, Colour c) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += near(at({x, y}), c);
        return n;
    }

    static GLWindow* window;
    static std::string windowError;
    GLScene gl;
    Scene none;
    float drawnScroll = 0;  // the scrollX that the drawn frame's view transform used
    std::vector<unsigned char> image = std::vector<unsigned char>(std::size_t(W) * H * 3);
};

GLWindow* Pixels::window = nullptr;
std::string Pixels::windowError;

}  // namespace

TEST_F(Pixels, TheFirstFrameShowsBackdropCorridorLineFloorPlayerAndCritters) {
    play(1);
    expectColour(0, 3.9f, backdropColour, "the backdrop above the corridor");
    expectColour(0, -3.9f, backdropColour, "the backdrop below the corridor");
    expectColour(-7.0f, 0.5f, backdropColour, "the backdrop left of the corridor");
    expectColour(-2, 1.0f, black, "the empty corridor");
    expectColour(0, -3.15f, terrainColour, "the floor");
    expectColour(1.2f, 1.75f, terrainColour, "an upper ledge");
    expectColour(player.centre.x - 0.2f, player.centre.y, playerColour, "the player's body");
    ASSERT_EQ(critters.size(), 2u);
    expectColour(critters[0].centre.x, critters[0].centre.y, critterColour, "the first critter");
    expectColour(critters[1].centre.x + 0.1f, critters[1].centre.y, critterColour, "the second critter");
    // The centre line: one pixel wide on one of the two rows around the middle.
    const Pixel mid = onScreen(-3.5f, 0, drawnScroll);
    EXPECT_TRUE(near(at({mid.x, mid.y}), centreLineColour) || near(at({mid.x, mid.y + 1}), centreLineColour) ||
                near(at({mid.x, mid.y - 1}), centreLineColour));
    EXPECT_TRUE(near(at({mid.x, mid.y - 3}), black));
}

TEST_F(Pixels, TheViewFollowsThePlayerOncePastTheMiddle) {
    playReplay(std::string(REPLAY_DIR) + "/win.replay", 150);
    ASSERT_TRUE(player.alive);
    ASSERT_LT(scrollX, 0.0f);
    // The upper step's left edge has moved left on the screen with scrollX.
    ASSERT_NE(onScreen(-1.6f, 2.45f, drawnScroll).x, onScreen(-1.6f, 2.45f, 0).x);
    expectColour(-1.6000001f + 0.04f, 2.45f, terrainColour, "the upper step just inside its left edge");
    expectColour(-1.6000001f - 0.04f, 2.45f, black, "the corridor just left of the upper step");
}

TEST_F(Pixels, ADeathShowsGameOverInBlackStrokes) {
    play(240);  // the first critter walks into the waiting player
    ASSERT_FALSE(player.alive);
    ASSERT_EQ(scrollX, 15.0f);
    // The view has jumped away from the corridor: only the backdrop and the text.
    const Pixel start = {W / 2 - int(0.025 * 2.41421356 / (double(W) / H) / 0.1 * W / 2), H / 2};
    const int strokes = countNear(start.x, start.y - 120, start.x + 520, start.y + 10, black);
    EXPECT_GT(strokes, 500) << "black stroke pixels of \"Game Over\"";
    EXPECT_EQ(countNear(0, 0, W / 4, H, black), 0) << "no black left of the text";
    expectColour(-15, 3.9f, backdropColour, "the backdrop");
}

TEST_F(Pixels, CompletingTheLevelShowsLevelCompleteInWhite) {
    player.centre = {40.5f, -2.4f};
    player.box = boxAround(player.centre, 0.7f, 0.7f);
    for (bool& done : spawnRuleDone) done = true;
    scrollX = -35;
    play(2);
    ASSERT_TRUE(player.alive);
    const Pixel start = {W / 2 - 53, H / 2};
    EXPECT_GT(countNear(start.x, start.y - 120, start.x + 800, start.y + 10, {255, 255, 255}), 500);
}

// Bullets far outside the view are not sent to OpenGL: every frame must come out
// the same, pixel for pixel, as with all of them drawn. An idle run at 60 fps,
// where the critters' bullets fly out past the left end into the dead player's
// view and the player's past the right end, and the long winning run.
TEST_F(Pixels, LeavingOutBulletsOutsideTheViewChangesNoPixel) {
    struct Case { const char* script; long every; };
    const Case cases[] = {
        {"frequency 60\nrepeat 2400 1 ctrl\nrepeat 3600 1\n", 150},
        {nullptr, 240},  // the long replay, below
    };
    FrameCapture capture;
    long culled = 0, kept = 0;
    for (const Case& c : cases) {
        resetWorld();
        std::string script = c.script ? c.script : "";
        if (!c.script) {
            std::ifstream in(std::string(LONG_REPLAY_DIR) + "/win_1200fps.replay");
            script.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::istringstream in(script);
        Replay replay;
        int line = 0;
        std::string reason;
        ASSERT_TRUE(parseReplay(in, replay, line, reason)) << reason;
        gl.renderState();
        runReplay(replay, &capture, [&](const FrameReport& report) {
            if (report.frame % c.every != 0) return;
            for (const KWbullet& b : bullets) (wellOutsideView(b.bounds()) ? culled : kept) += 1;
            std::vector<unsigned char> frames[2];
            for (bool cull : {true, false}) {
                cullBulletsOutsideView = cull;
                capture.drawInto(gl);
                frames[cull] = readBackBuffer(W, H);
            }
            cullBulletsOutsideView = true;
            image = frames[0];
            ASSERT_TRUE(frames[0] == frames[1]) << "frame " << report.frame << " differs with the bullets left out";
        }, true);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(culled, 1000) << "bullets outside the view in the compared frames";
    EXPECT_GT(kept, 0) << "bullets inside the view in the compared frames";
}

namespace {

// A kept frame drawn again with or without the race's steps: the ghost and
// its mark, and the difference's text. It notes the view's scrollX.
class RaceSteps : public ForwardingScene {
public:
    bool ghosts = true, texts = true;
    float scroll = 0;
    void viewTransform(float scrollX) override {
        scroll = scrollX;
        ForwardingScene::viewTransform(scrollX);
    }
    void ghost(const Rect& box) override { if (ghosts) ForwardingScene::ghost(box); }
    void ghostEnd(const Rect& box, bool died) override { if (ghosts) ForwardingScene::ghostEnd(box, died); }
    void raceText(const char* text, RaceTextPlace place) override { if (texts) ForwardingScene::raceText(text, place); }
};

Replay replayAt(const std::string& path) {
    std::ifstream in(path);
    Replay replay;
    int line = 0;
    std::string reason;
    EXPECT_TRUE(parseReplay(in, replay, line, reason)) << path << ": " << reason;
    return replay;
}

}  // namespace

// Raced against itself, the ghost lies under the player: each frame is the
// same picture, pixel for pixel, with the ghost and without, its end mark
// too. Raced against another run, the ghost is its box in outline in its own
// colour and nothing else is, and once its run has ended, the mark where it
// ended; once the player has passed a platform, the difference is written in
// white in the corner above the corridor, where no white is otherwise.
TEST_F(Pixels, TheGhostLiesUnderThePlayerOrShowsInItsOwnColour) {
    enum Look { same, outline, mark, text };
    struct Case { const char* player; const char* ghost; long frame; Look look; };
    const Case cases[] = {
        {"win", "win", 150, same},       {"win", "win", 998, same},   {"win", "win", 1032, same},
        {"critter_touch", "critter_touch", 209, same},             {"critter_touch", "critter_bullet", 100, outline},
        {"critter_touch", "critter_bullet", 180, mark},            {"ghosts/win_144fps", "win", 720, text},
    };
    FrameCapture capture;
    RaceSteps steps;
    steps.target = &gl;
    for (const Case& c : cases) {
        const std::string what = std::string(c.player) + " against " + c.ghost + ", frame " + std::to_string(c.frame);
        Ghost ghost;
        std::string why;
        ASSERT_TRUE(ghost.workOut(replayAt(std::string(REPLAY_DIR) + "/" + c.ghost + ".replay"), why)) << what;
        Race race(ghost);
        race.target = &capture;
        gl.renderState();
        Rect box{};
        Ghost::Seen seen = Ghost::Seen::nothing;
        runReplay(replayAt(std::string(REPLAY_DIR) + "/" + c.player + ".replay"), &race, [&](const FrameReport& r) {
            if (r.frame == c.frame) seen = ghost.at(worldSeconds(), box);
            race.afterFrame(r.levelComplete, r.gameOver);
            if (r.frame != c.frame) return;
            std::vector<unsigned char> frames[2];
            for (bool withGhost : {false, true}) {
                steps.ghosts = withGhost;
                steps.texts = c.look == text && withGhost;
                capture.drawInto(steps);
                frames[withGhost] = readBackBuffer(W, H);
            }
            image = frames[1];
            drawnScroll = steps.scroll;
            if (c.look == same) {
                EXPECT_TRUE(frames[0] == frames[1]) << what << ": the ghost shows";
                return;
            }
            EXPECT_FALSE(frames[0] == frames[1]) << what << ": the race changes nothing";
        }, true);
        resetWorld();
        if (c.look == same) continue;
        ASSERT_EQ(seen, c.look == mark ? Ghost::Seen::mark : Ghost::Seen::box) << what;
        const Pixel lt = onScreen(box.left, box.top, drawnScroll), rb = onScreen(box.right, box.bottom, drawnScroll);
        const int inBox = countNear(lt.x, lt.y, rb.x + 1, rb.y + 1, ghostColour);
        EXPECT_EQ(countNear(0, 0, W, H, ghostColour), inBox) << what << ": the ghost's colour outside its box";
        const float midY = (box.bottom + box.top) / 2, midX = (box.left + box.right) / 2;
        if (c.look == outline) {
            EXPECT_GT(inBox, 800) << what;
            expectColour(box.left + 0.025f, midY, ghostColour, "the middle of the ghost's left edge");
            expectColour(box.right - 0.025f, midY, ghostColour, "the middle of the ghost's right edge");
            expectColour(midX, midY, black, "the ghost's middle");
        } else if (c.look == mark) {
            expectColour(midX, midY, ghostColour, "the middle of the ghost's cross");
            const Pixel edge = onScreen(box.left + 0.025f, midY, drawnScroll);
            EXPECT_EQ(countNear(edge.x - 1, edge.y - 1, edge.x + 2, edge.y + 2, ghostColour), 0)
                << what << ": the outline is still there";
        } else {
            // The band above the corridor: 7.75 % of the height, on its left third.
            EXPECT_GT(countNear(0, 0, W / 3, H * 775 / 10000, white), 300) << what << ": no difference in the corner";
        }
    }
}
