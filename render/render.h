#pragma once

#include <vector>

#include "world/objects.h"
#include "world/scene.h"

// Everything the game draws, with OpenGL 1.1 immediate mode. No GL header is
// needed to use it; only render/ itself includes them.

// The fixed state of a new rendering context: smooth shading, clear colour,
// depth test on less-or-equal, perspective hint.
void setRenderState();
// Its smooth shading and perspective hint, where the platform's GL has them (WebGL has neither).
void setSmoothShading();
void setPerspectiveHint();

// Viewport and a 45 degree perspective for a client of width x height pixels;
// a height of 0 counts as 1. Leaves the model-view matrix selected and reset.
void setProjection(int width, int height);

// One filled quad in the plane z = 0.
void drawRect(float left, float right, float bottom, float top);
// A filled quad with corners (x, y) + (dx0, dy0) and (x, y) + (dx1, dy1).
void drawOffsetRect(float dx0, float dy0, float dx1, float dy1, float x, float y);
// A 5 pixel wide segment from (x + dx0, y + dy0) to (x + dx1, y + dy1).
void drawThickLine(float dx0, float dy0, float dx1, float dy1, float x, float y);
// Text in the Roman stroke font from the eye-space point (x, y, z), scaled by
// scale on top of the font's own 0.0015. Skipped when the font is unavailable.
void drawText(const char* text, float x, float y, float z, float scale);
// The backdrop behind the world plane; leaves its translation on the matrix.
void drawBackdrop();

void drawTerrain(const KWterrain& t);
void drawCritter(const KWcritter& c);
void drawBullet(const KWbullet& b);
void drawCharacter(const KWcharacter& p);
// A race's drawing (ghost_draw.cpp): the ghost's outline, the mark where its
// run ended, and the difference to it as text.
void drawGhost(const Rect& box);
void drawGhostEnd(const Rect& box, bool died);
void drawRaceText(const char* text, RaceTextPlace place);

// Readies the stroke font once per process, once a context is current. Returns
// false, after one line on standard error, when the font library has no X
// display to start on (freeglut would end the process instead).
bool initStrokeFont();

// What the current projection and view transform show, for leaving out boxes
// that cannot reach the screen: setProjection notes its aspect ratio, the view
// transform its scrollX.
void noteProjection(double aspect, int viewportHeight);
void noteViewTransform(float scrollX);
// True when the box lies wholly outside what the view shows, by a margin: it
// would not change a single pixel.
bool wellOutsideView(Rect box);
// The size of a pixel on the world plane, in world units.
double worldUnitsPerPixel();
// The width over the height of what the projection shows (0 before the first).
double viewAspectRatio();
// Bullets well outside the view are not sent to OpenGL (on by default; the
// tests switch it off to show that the frames stay the same).
extern bool cullBulletsOutsideView;

// The scene steps of a frame, drawn with the functions above.
class GLScene : public Scene {
public:
    void renderState() override;
    void clear() override;
    void backdrop() override;
    void reset() override;
    void viewTransform(float scrollX) override;
    void corridor() override;
    void centreLine() override;
    void terrain(const KWterrain& t) override { drawTerrain(t); }
    void critter(const KWcritter& c) override { drawCritter(c); }
    void bullets(std::span<const KWbullet> list) override;
    void character(const KWcharacter& p) override { drawCharacter(p); }
    void levelCompleteText() override;
    void gameOverText() override;
    void ghost(const Rect& box) override { drawGhost(box); }
    void ghostEnd(const Rect& box, bool died) override { drawGhostEnd(box, died); }
    void raceText(const char* text, RaceTextPlace place) override { drawRaceText(text, place); }
};

// The back buffer as rows of RGB bytes, top row first.
std::vector<unsigned char> readBackBuffer(int width, int height);
