// The exact OpenGL, GLU and GLUT calls of the drawing code, recorded by a
// stand-in for the libraries.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "fake_gl.h"
#include "render/render.h"
#include "world/input_record.h"
#include "world/game.h"
#include "world/rules.h"
#include "world/world_state.h"

namespace {

// The braces widen each float argument to double without rounding, and GLCall compares with ==, so
// expectations here are exact. An expected component has to be written as the float the drawing
// code passes: 0.7f matches a recorded 0.7f, while the double 0.7 would not.
GLCall call(const char* name, std::vector<double> args = {}) { return {name, std::move(args)}; }
GLCall colour(float r, float g, float b) { return call("glColor3f", {r, g, b}); }
GLCall vertex(float x, float y) { return call("glVertex3f", {x, y, 0.0}); }

// A GL_QUADS pair with the corners in the game's order: (l, b), (l, t), (r, t), (r, b).
std::vector<GLCall> quad(float l, float r, float b, float t) {
    // One quad is six calls: glBegin, four vertices, glEnd. Tests that count calls or batch
    // several quads rely on that number.
    return {call("glBegin", {GL_QUADS}), vertex(l, b), vertex(l, t), vertex(r, t), vertex(r, b), call("glEnd")};
}

// Takes two opposite corners as offsets from (x, y) and reorders them into quad's left, right,
// bottom, top. The sums are float sums, rounded before they are widened, as the drawing code's
// must be to compare equal.
std::vector<GLCall> offsetQuad(float dx0, float dy0, float dx1, float dy1, float x, float y) {
    return quad(x + dx0, x + dx1, y + dy0, y + dy1);
}

// The width goes back to 1 after glEnd because OpenGL does not accept glLineWidth between glBegin
// and glEnd. The corridor's centre line sets no width of its own, so a width left at 5 would carry
// over into it in the next frame.
std::vector<GLCall> thickLine(float dx0, float dy0, float dx1, float dy1, float x, float y) {
    return {call("glLineWidth", {5.0}), call("glBegin", {GL_LINES}), vertex(x + dx0, y + dy0),
            vertex(x + dx1, y + dy1), call("glEnd"), call("glLineWidth", {1.0})};
}

// Takes the left list by value and appends to that copy, so a list such as rightBar can be reused
// in several expectations unchanged.
std::vector<GLCall> operator+(std::vector<GLCall> a, const std::vector<GLCall>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Puts a single call in front of a list. Two single calls cannot be added, which is why chains of
// them are bracketed from the right, and a single call at the end of a list needs push_back.
std::vector<GLCall> operator+(GLCall a, const std::vector<GLCall>& b) { return std::vector<GLCall>{std::move(a)} + b; }

// The call log, the font flags, the scene pointer, the world and inputRecord are globals shared by
// the tests, so the fixture sets them again around each test. It makes no setProjection call: a
// test that depends on the aspect ratio must make its own.
class RenderCalls : public ::testing::Test {
protected:
    void SetUp() override {
        clearGLCalls();
        fakeStrokeFontReady = true;
        strokeFontWasRoman = true;
        resetWorld();
        inputRecord = InputRecord{};
    }
    // Tests point scene at a GLScene local to their body, which is already destroyed when TearDown
    // runs. The fixture's own member is still alive here, so the global does not keep the address
    // of the dead object.
    void TearDown() override { scene = &none; }
    Scene none;
};

}  // namespace

// The fixed render state, in its order.
const std::vector<GLCall> renderStateCalls = {
    call("glShadeModel", {GL_SMOOTH}),
    call("glClearColor", {0.0, 0.0, 0.0, 0.5}),
    call("glClearDepth", {1.0}),
    call("glEnable", {GL_DEPTH_TEST}),
    call("glDepthFunc", {GL_LEQUAL}),
    call("glHint", {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST}),
};

TEST_F(RenderCalls, TheFixedRenderStateIsSetInItsOrder) {
    setRenderState();
    // The whole log is compared, so an extra, missing or reordered call fails as much as a wrong
    // argument.
    EXPECT_EQ(glCalls, renderStateCalls);
}

// initGame in a new context: its first act sets the fixed render state, and
// nothing else is drawn or changed.
TEST_F(RenderCalls, InitGameSetsTheRenderStateOfTheNewContext) {
    GLScene gl;
    // initGame reaches OpenGL through scene, so the GLScene has to be in place before the call.
    scene = &gl;
    initGame();
    EXPECT_EQ(glCalls, renderStateCalls);
}

// A height of 0 is taken as 1 both in the viewport and in the division, so 800x0 gives an aspect
// of 800 / 1 = 800. A width of 0 goes through unchanged and gives an aspect of 0. The sequence
// ends on the modelview matrix, where the later view transforms belong.
TEST_F(RenderCalls, TheProjectionGuardsTheHeightOnly) {
    // The aspect is expected as a double quotient. 1536 / 864 = 16 / 9 has no exact binary form,
    // so a quotient rounded to float first would not match.
    struct Case { int width, height; double viewportHeight, aspect; };
    const Case cases[] = {
        {1536, 864, 864, 1536.0 / 864.0},
        {1092, 614, 614, 1092.0 / 614.0},
        {800, 0, 1, 800.0},
        {0, 600, 600, 0.0},
        {0, 0, 1, 0.0},
    };
    for (const Case& c : cases) {
        clearGLCalls();
        setProjection(c.width, c.height);
        const std::vector<GLCall> expected = {
            call("glViewport", {0, 0, double(c.width), c.viewportHeight}),
            call("glMatrixMode", {GL_PROJECTION}),
            call("glLoadIdentity"),
            call("gluPerspective", {45.0, c.aspect, 0.10000000149011612, 100.0}),
            call("glMatrixMode", {GL_MODELVIEW}),
            call("glLoadIdentity"),
        };
        EXPECT_EQ(glCalls, expected) << c.width << "x" << c.height;
    }
}

TEST_F(RenderCalls, PrimitivesKeepTheirVertexOrderAndSingleFloatSums) {
    // Four different values, so that swapped parameters show: left 1, right 2, bottom 3, top 4
    // must give (1, 3), (1, 4), (2, 4), (2, 3).
    drawRect(1, 2, 3, 4);
    EXPECT_EQ(glCalls, quad(1, 2, 3, 4));

    clearGLCalls();
    // The sums must be made in float. 0.1f + -0.3f needs one bit more than a float holds, so it is
    // rounded, and the same sum made in double would differ from the expected vertex.
    drawOffsetRect(-0.3f, -0.02f, 0.3f, 0.02f, 0.1f, 2.45f);
    EXPECT_EQ(glCalls, (std::vector<GLCall>{call("glBegin", {GL_QUADS}), vertex(0.1f + -0.3f, 2.45f + -0.02f),
                                            vertex(0.1f + -0.3f, 2.45f + 0.02f), vertex(0.1f + 0.3f, 2.45f + 0.02f),
                                            vertex(0.1f + 0.3f, 2.45f + -0.02f), call("glEnd")}));

    clearGLCalls();
    // The line runs from (-4.75, 0.7) to (-4.35, 0.3): both ends are offsets from the last two
    // arguments.
    drawThickLine(0, 0, 0.4f, -0.4f, -4.75f, 0.7f);
    EXPECT_EQ(glCalls, thickLine(0, 0, 0.4f, -0.4f, -4.75f, 0.7f));
}

TEST_F(RenderCalls, TheBackdropIsAFixedQuadBehindTheWorld) {
    // The backdrop loads its own identity, so scrolling does not move it. It lies at depth 10.1,
    // just behind the world plane at 10, so the depth test lets the world cover it. At that depth
    // the view reaches 4.18 up and down, so a half width of 15 fills the screen up to an aspect of
    // about 3.58.
    drawBackdrop();
    EXPECT_EQ(glCalls, call("glLoadIdentity") + (call("glTranslatef", {0.0, 0.0, -10.1f}) +
                                                 (colour(0, 0.7f, 0.5f) + quad(-15, 15, -10, 10))));
}

TEST_F(RenderCalls, EachObjectIsDrawnInItsColourOverItsBox) {
    KWterrain t;
    t.box = {-3, 4, -2.7999997f, -2.1f};
    drawTerrain(t);
    EXPECT_EQ(glCalls, colour(0.7f, 1, 0.5f) + quad(-3, 4, -2.7999997f, -2.1f));

    // The bullet's colour does not depend on its owner: both values must give white.
    for (int owner : {0, 1}) {
        clearGLCalls();
        KWbullet b{float(owner)};
        b.box = {1, 1.05f, 2, 2.05f};
        drawBullet(b);
        EXPECT_EQ(glCalls, colour(1, 1, 1) + quad(1, 1.05f, 2, 2.05f));
    }

    clearGLCalls();
    KWcritter c;
    c.centre = {3, -1};
    // The body comes from the box, but the marker is anchored at centre.x - width / 2, here 3 -
    // 0.25 = 2.75, the left edge. Both have to be set, and have to agree.
    c.width = 0.5f;
    c.box = {2.75f, 3.25f, -1.25f, -0.75f};
    drawCritter(c);
    EXPECT_EQ(glCalls, colour(1, 1, 0.5f) + quad(2.75f, 3.25f, -1.25f, -0.75f) +
                           (colour(0.5f, 0.5f, 0.5f) + offsetQuad(-0.1f, -0.02f, 0.1f, 0.02f, 3 - 0.25f, -1)));
}

TEST_F(RenderCalls, ThePlayersMarkerFollowsTheAimTable) {
    // These repeat the centre and size of a default-constructed KWcharacter, which the loop below
    // draws without setting them. If those defaults change, these numbers and the body quad must
    // change with them.
    const float x = -4.75f, y = -0.3499302f, w = 0.7f, h = 0.7f;
    const std::vector<GLCall> rightBar = offsetQuad(-0.3f, -0.02f, 0.3f, 0.02f, x + w * 0.5f, y);
    struct Case { int aimCode; std::vector<GLCall> marker; };
    // Bars are centred on an anchor: the right one at x + 0.35, so from -4.7 to -4.1, the upright
    // ones a quarter of the height above or below the centre. Diagonals start at the centre itself
    // and go 0.4 each way. Codes that look alike can differ: 3 draws the right bar, while 13 and
    // 2003 draw no marker.
    const Case cases[] = {
        {0, rightBar},
        {2000, rightBar},
        {2010, rightBar},
        {3, rightBar},
        {10, offsetQuad(-0.3f, -0.02f, 0.3f, 0.02f, x - w * 0.5f, y)},
        {1, offsetQuad(-0.02f, -0.3f, 0.02f, 0.3f, x, y + h * 0.25f)},
        {2, offsetQuad(-0.02f, -0.3f, 0.02f, 0.3f, x, y - h * 0.25f)},
        {2001, thickLine(0, 0, 0.4f, 0.4f, x, y)},
        {2002, thickLine(0, 0, 0.4f, -0.4f, x, y)},
        {11, thickLine(0, 0, -0.4f, 0.4f, x, y)},
        {12, thickLine(0, 0, -0.4f, -0.4f, x, y)},
        {13, {}},
        {2003, {}},
        {2011, {}},
        {2012, {}},
        {2013, {}},
    };
    for (const Case& c : cases) {
        clearGLCalls();
        KWcharacter p;
        p.aimCode = c.aimCode;
        drawCharacter(p);
        std::vector<GLCall> expected = colour(0.5f, 1, 1) + quad(-5.1f, -4.4f, -0.6999302f, 6.979704e-05f);
        // Without a marker the grey colour call must be missing too, not just the shape.
        if (!c.marker.empty()) expected = expected + (colour(0.5f, 0.5f, 0.5f) + c.marker);
        EXPECT_EQ(glCalls, expected) << "aimCode " << c.aimCode;
    }
}

// The anchors take the width along x and the height along y: a player that is
// not square shows it.
TEST_F(RenderCalls, TheMarkerAnchorsUseTheWidthAlongXAndTheHeightAlongY) {
    // With the sizes swapped the right bar would sit at 2.5 + 0.15 = 2.65 instead of 2.5 + 0.45 =
    // 2.95, and the upper one at -1.025 instead of -1.175. The 0.7 square player of the test above
    // cannot tell these apart.
    const float x = 2.5f, y = -1.25f, w = 0.9f, h = 0.3f;
    struct Case { int aimCode; std::vector<GLCall> marker; };
    const Case cases[] = {
        {2000, offsetQuad(-0.3f, -0.02f, 0.3f, 0.02f, x + w * 0.5f, y)},
        {10, offsetQuad(-0.3f, -0.02f, 0.3f, 0.02f, x - w * 0.5f, y)},
        {1, offsetQuad(-0.02f, -0.3f, 0.02f, 0.3f, x, y + h * 0.25f)},
        {2, offsetQuad(-0.02f, -0.3f, 0.02f, 0.3f, x, y - h * 0.25f)},
    };
    for (const Case& c : cases) {
        clearGLCalls();
        KWcharacter p;
        p.width = w;
        p.height = h;
        p.centre = {x, y};
        // The body is drawn from the box, which does not follow centre, width and height by
        // itself, so it is worked out again after they are set.
        p.box = boxAround(p.centre, w, h);
        p.aimCode = c.aimCode;
        drawCharacter(p);
        const std::vector<GLCall> expected = colour(0.5f, 1, 1) + quad(p.box.left, p.box.right, p.box.bottom,
                                                                      p.box.top) +
                                             (colour(0.5f, 0.5f, 0.5f) + c.marker);
        EXPECT_EQ(glCalls, expected) << "aimCode " << c.aimCode;
    }
}

TEST_F(RenderCalls, TextIsOneStrokePerByteInsideAPushedIdentity) {
    // The depth -0.1f is the distance of the near plane that setProjection passes. The caller's
    // scale and the fixed font scale multiply: 0.05 x 0.0015 = 0.000075 world units per font unit.
    // glutStrokeCharacter moves the matrix on by the character's width, so nothing may come
    // between the characters, and the push and pop keep that movement from the caller.
    drawText("Go!", -0.025f, 0, -0.1f, 0.05f);
    const std::vector<GLCall> expected = {
        call("glPushMatrix"),
        call("glLoadIdentity"),
        call("glTranslatef", {-0.025f, 0.0, -0.1f}),
        call("glScalef", {0.05f, 0.05f, 0.05f}),
        call("glScalef", {0.0015f, 0.0015f, 0.0015f}),
        call("glutStrokeCharacter", {'G'}),
        call("glutStrokeCharacter", {'o'}),
        call("glutStrokeCharacter", {'!'}),
        call("glPopMatrix"),
    };
    EXPECT_EQ(glCalls, expected);
    EXPECT_TRUE(strokeFontWasRoman);

    clearGLCalls();
    fakeStrokeFontReady = false;  // no font library: the text is skipped, nothing else
    drawText("Game Over", 0, 0, 0, 1);
    EXPECT_TRUE(glCalls.empty());
}

// The world's quads share one depth, and GL_LEQUAL lets the later of two equal depths win, so the
// order of drawing decides what covers what: corridor, line, terrain, critters, bullets, then the
// player on top.
TEST_F(RenderCalls, AWholeFrameDrawsTheSceneInItsOrder) {
    GLScene gl;
    scene = &gl;
    initGame();
    scrollX = -1.25f;
    bullets.push_back(KWbullet{1.0f});
    // Drops the render state calls that initGame has just recorded, so the log starts with the
    // frame.
    clearGLCalls();
    inputRecord.counter = 16667;
    stepFrame();

    std::vector<GLCall> expected = {call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}),
                                    call("glLoadIdentity"), call("glTranslatef", {0.0, 0.0, -10.1f})};
    expected = expected + (colour(0, 0.7f, 0.5f) + quad(-15, 15, -10, 10));
    expected.push_back(call("glLoadIdentity"));
    // The expected scroll is the literal set before the step, not scrollX read afterwards: the
    // view uses the value from the start of the frame.
    expected.push_back(call("glTranslatef", {-1.25f, 0.0, -10.0}));
    expected = expected + (colour(0, 0, 0) + quad(-6.5f, 41.5f, -3.5f, 3.5f));
    // The line ends at 41.535, a little past the corridor quad's 41.5, so the two ends are
    // separate numbers and must not be merged into one.
    expected = expected + std::vector<GLCall>{colour(0.8f, 0.8f, 0.8f), call("glBegin", {GL_LINES}),
                                              call("glVertex3f", {-6.5f, 0.0, 0.0}),
                                              call("glVertex3f", {41.535f, 0.0, 0.0}), call("glEnd")};
    for (const KWterrain& t : terrainPieces)
        expected = expected + (colour(0.7f, 1, 0.5f) + quad(t.box.left, t.box.right, t.box.bottom, t.box.top));
    // With no critters the loop below would expect nothing and the test would pass without
    // checking how they are drawn.
    ASSERT_EQ(critters.size(), 2u);
    for (const KWcritter& c : critters)
        expected = expected + (colour(1, 1, 0.5f) + quad(c.box.left, c.box.right, c.box.bottom, c.box.top)) +
                   (colour(0.5f, 0.5f, 0.5f) +
                    offsetQuad(-0.1f, -0.02f, 0.1f, 0.02f, c.centre.x - c.width * 0.5f, c.centre.y));
    // The boxes are read after stepFrame, so the expectation holds only if objects are drawn where
    // the step leaves them. One bullet quad is expected, the one pushed above.
    const KWbullet& b = bullets.back();
    expected = expected + (colour(1, 1, 1) + quad(b.box.left, b.box.right, b.box.bottom, b.box.top));
    const Rect p = player.box;
    expected = expected + (colour(0.5f, 1, 1) + quad(p.left, p.right, p.bottom, p.top)) +
               (colour(0.5f, 0.5f, 0.5f) +
                offsetQuad(-0.3f, -0.02f, 0.3f, 0.02f, player.centre.x + player.width * 0.5f, player.centre.y));
    EXPECT_EQ(glCalls, expected);
}

TEST_F(RenderCalls, BothTextsInOneFrameDrawGameOverLast) {
    GLScene gl;
    scene = &gl;
    initGame();
    // Together with the player's place near the right end this completes the level, while alive =
    // false asks for the other text in the same frame.
    for (bool& done : spawnRuleDone) done = true;
    player.centre = {40.5f, 1.5f};
    // Moving the centre does not move the box, so both are set.
    player.box = boxAround(player.centre, 0.7f, 0.7f);
    player.alive = false;
    clearGLCalls();
    inputRecord.counter = 1;
    stepFrame();

    std::vector<GLCall> texts;
    for (const char* text : {"Level Complete", "Game Over"}) {
        texts = texts + std::vector<GLCall>{call("glPushMatrix"), call("glLoadIdentity"),
                                            call("glTranslatef", {-0.025f, 0.0, -0.1f}),
                                            call("glScalef", {0.05f, 0.05f, 0.05f}),
                                            call("glScalef", {0.0015f, 0.0015f, 0.0015f})};
        // The terminating zero is not drawn: one call per character up to it.
        for (const char* ch = text; *ch; ++ch) texts.push_back(call("glutStrokeCharacter", {double(*ch)}));
        texts.push_back(call("glPopMatrix"));
    }
    // 14 characters plus the six matrix calls around them: push, identity, translate, two scales
    // and pop. It is the index in texts where "Game Over" begins.
    const std::size_t levelCompleteLength = 14 + 6;
    // The tail is 20 + 15 text calls and two colours, 37 in all. With a shorter log the
    // subtraction below would step in front of its beginning.
    ASSERT_GE(glCalls.size(), texts.size() + 2);
    std::vector<GLCall> tail(glCalls.end() - std::ptrdiff_t(texts.size() + 2), glCalls.end());
    std::vector<GLCall> expected = colour(1, 1, 1) +
                                   std::vector<GLCall>(texts.begin(), texts.begin() + levelCompleteLength);
    // texts holds no colour calls, so black is put in between the two halves. Both texts start at
    // the same point, so the one drawn later lies on top.
    expected.push_back(colour(0, 0, 0));
    expected = expected + std::vector<GLCall>(texts.begin() + levelCompleteLength, texts.end());
    EXPECT_EQ(tail, expected);
}

// Bullets that lie wholly outside the view, by a margin of a world unit, are not
// sent to OpenGL; the view is the projection's aspect ratio and the view
// transform's scrollX. With a window of width 0 nothing is left out.
TEST_F(RenderCalls, BulletsFarOutsideTheViewAreNotDrawn) {
    GLScene gl;
    // At 1536x864 the world plane shows 4.1421 x 16/9 = 7.364 either side of the
    // line of sight and 4.1421 above and below it; the margin adds 1.
    struct Case { int width, height; float scrollX, x, y; bool drawn; const char* what; };
    // With the margin the view reaches 8.364 sideways and 5.142 up and down. A scroll of -30
    // centres it on x = 30, so it spans 21.636 to 38.364: 38.3 is drawn and 21.5 is not. The
    // square window reaches 5.142 sideways, which leaves out 5.5. At width 0 the margin alone
    // would leave out 500, so that case must switch the test off.
    const Case cases[] = {
        {1536, 864, 0, 0, 0, true, "on the line of sight"},
        {1536, 864, 0, 8.3f, 0, true, "inside the margin on the right"},
        {1536, 864, 0, 8.5f, 0, false, "past the margin on the right"},
        {1536, 864, 0, -8.5f, 0, false, "past the margin on the left"},
        {1536, 864, -30, 38.3f, 0, true, "inside the margin, the view scrolled right"},
        {1536, 864, -30, 21.5f, 0, false, "left of the view scrolled right"},
        {1536, 864, 15, -15, 0, true, "the dead player's view"},
        {1536, 864, 0, 0, 5.2f, false, "above the view"},
        {1536, 864, 0, 0, -5.0f, true, "just below the view, inside the margin"},
        {864, 864, 0, 5.5f, 0, false, "past a square window's right side"},
        {0, 864, 0, 500, 0, true, "a window of width 0"},
    };
    for (const Case& c : cases) {
        // Projection and view transform come first because the culling takes its aspect and scroll
        // from them. The log is cleared after them, as both record calls of their own.
        setProjection(c.width, c.height);
        gl.viewTransform(c.scrollX);
        clearGLCalls();
        const KWbullet b = makeBullet(1, {c.x, c.y}, {0, 0});
        gl.bullets({&b, 1});
        EXPECT_EQ(!glCalls.empty(), c.drawn) << c.what;
        // The flag is global, so it is set back before the next case. The checks in between are
        // EXPECT, not ASSERT: a failure there must not leave the loop with culling still off.
        cullBulletsOutsideView = false;
        clearGLCalls();
        gl.bullets({&b, 1});
        EXPECT_FALSE(glCalls.empty()) << c.what << " (culling off)";
        cullBulletsOutsideView = true;
    }
}

// A list is drawn in its order, each bullet as on its own, without those well
// outside the view.
TEST_F(RenderCalls, ABulletListIsDrawnInItsOrderWithoutThoseWellOutsideTheView) {
    GLScene gl;
    setProjection(1536, 864);
    gl.viewTransform(0);
    // The second and fourth bullets are outside, one sideways (8.5 > 8.364) and one upwards (5.2 >
    // 5.142). Skipped ones lie between drawn ones, so a loop that stopped at the first bullet
    // outside would fail.
    const std::vector<KWbullet> list = {makeBullet(0, {1, 0}, {0, 0}), makeBullet(1, {8.5f, 0}, {0, 0}),
                                        makeBullet(1, {-2, 1}, {0, 0}), makeBullet(0, {0, 5.2f}, {0, 0}),
                                        makeBullet(1, {-3, -1}, {0, 0})};
    clearGLCalls();
    gl.bullets(list);
    std::vector<GLCall> expected;
    for (std::size_t i : {0, 2, 4}) {
        const Rect r = list[i].box;
        expected = expected + (colour(1, 1, 1) + quad(r.left, r.right, r.bottom, r.top));
    }
    EXPECT_EQ(glCalls, expected);
}

// A race's drawing: the ghost as four bars inside its box, in one batch (so
// that the player's quad over the same box covers all of them), its end as two bars
// inside the box, each in the ghost's magenta; its difference in white in the
// band of backdrop above the corridor's top, or under the end-of-game text in
// that text's colour.
TEST_F(RenderCalls, ARaceDrawsTheGhostItsEndAndItsDifference) {
    GLScene gl;
    // The text bounds further down hold for this shape of window: 0.0414 x 16/9 = 0.0736 sideways.
    setProjection(1536, 864);
    const Rect b{-5.1f, -4.4f, -0.6999302f, 6.979704e-05f};
    const float w = 0.05f;
    clearGLCalls();
    gl.ghost(b);
    // The upper and lower bars take the full width, and the side bars fit between them, from
    // bottom + 0.05 to top - 0.05, so the corners are not drawn twice.
    std::vector<GLCall> bars = quad(b.left, b.right, b.top - w, b.top) + quad(b.left, b.right, b.bottom, b.bottom + w) +
                               quad(b.left, b.left + w, b.bottom + w, b.top - w) +
                               quad(b.right - w, b.right, b.bottom + w, b.top - w);
    // In one batch: the quads' corners between one glBegin and one glEnd.
    std::erase_if(bars, [](const GLCall& c) { return c.name != "glVertex3f"; });
    EXPECT_EQ(glCalls, colour(1, 0.4f, 1) + (call("glBegin", {GL_QUADS}) + (bars + std::vector<GLCall>{call("glEnd")})));
    for (bool died : {true, false}) {
        clearGLCalls();
        gl.ghostEnd(b, died);
        // One colour call and two quads of six calls. The mark's exact shape is left open; its
        // corners have to lie strictly inside the box, whether the run ended in death or not.
        ASSERT_EQ(glCalls.size(), 1 + 2 * 6u) << died;
        EXPECT_EQ(glCalls[0], colour(1, 0.4f, 1));
        for (const GLCall& c : glCalls) {
            if (c.name != "glVertex3f") continue;
            EXPECT_TRUE(c.args[0] > b.left && c.args[0] < b.right && c.args[1] > b.bottom && c.args[1] < b.top)
                << "a corner of the mark outside the box: " << c.args[0] << ", " << c.args[1];
        }
    }

    // The near plane, where the texts lie, shows 0.0414 either way of the line
    // of sight upwards, 0.0736 sideways; the corridor's top (3.5 at a depth of
    // 10) is at 0.035 there, and a digit is about 0.0045 tall.
    struct Case { RaceTextPlace place; GLCall colour; };
    const Case cases[] = {{RaceTextPlace::corner, colour(1, 1, 1)},
                          {RaceTextPlace::underLevelComplete, colour(1, 1, 1)},
                          {RaceTextPlace::underGameOver, colour(0, 0, 0)}};
    for (const Case& c : cases) {
        clearGLCalls();
        gl.raceText("-0.250s", c.place);
        // The colour, five calls that set up the matrix, seven characters and the pop. The indices
        // below follow from this: 3 is the translation, 4 the caller's scale, 6 the first
        // character.
        ASSERT_EQ(glCalls.size(), 1 + 5 + 7 + 1u);
        EXPECT_EQ(glCalls[0], c.colour);
        // Half the scale of the end-of-game texts.
        EXPECT_EQ(glCalls[4], call("glScalef", {0.025f, 0.025f, 0.025f}));
        const GLCall& at = glCalls[3];
        ASSERT_EQ(at.name, "glTranslatef");
        EXPECT_EQ(at.args[2], -0.1f);
        if (c.place == RaceTextPlace::corner) {
            EXPECT_TRUE(at.args[0] > -0.0737 && at.args[0] < -0.0737 + 0.01) << "not at the left: " << at.args[0];
            EXPECT_TRUE(at.args[1] > 0.035 && at.args[1] + 0.0045 < 0.0414) << "not above the corridor: " << at.args[1];
        } else {
            EXPECT_EQ(at.args[0], -0.025f);  // where "Level Complete" and "Game Over" start, below them
            // Those texts stand on height 0. A digit 0.0045 tall that starts below -0.005 ends
            // below 0, so the difference stays clear of their baseline.
            EXPECT_LT(at.args[1], -0.005);
        }
        EXPECT_EQ(glCalls[6], call("glutStrokeCharacter", {'-'}));
    }
}
