#include <cmath>

#include "gl.h"
#include "render.h"

namespace {

// The ghost's colour, which nothing else of the game has: magenta.
void ghostColour() { glColor3f(1.0f, 0.4f, 1.0f); }

// The outline's width on the world plane: about 5 pixels at 864.
constexpr float line = 0.05f;

// A bar `line` wide along the segment from (x0, y0) to (x1, y1), its ends at
// the segment's ends.
void bar(float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) return;
    const float nx = -dy / length * (line * 0.5f), ny = dx / length * (line * 0.5f);
    glBegin(GL_QUADS);
    glVertex3f(x0 + nx, y0 + ny, 0.0f);
    glVertex3f(x0 - nx, y0 - ny, 0.0f);
    glVertex3f(x1 - nx, y1 - ny, 0.0f);
    glVertex3f(x1 + nx, y1 + ny, 0.0f);
    glEnd();
}

// Half the height that the projection shows on the near plane, where the
// texts lie: 0.1 tan 22.5 degrees (the near plane is the float 0.1).
const double nearHalfHeight = double(0.1f) * std::tan(22.5 * 3.14159265358979323846 / 180);

// The texts' size: half that of "Level Complete".
constexpr float textScale = 0.025f;

}  // namespace

// Four bars inside the box's edges, not a line around it: where the ghost
// stands exactly where the player does, the player's own quad, drawn after
// it at the same depth, covers every pixel of it. One batch of quads, each
// with its corners in drawRect's order.
void drawGhost(const Rect& b) {
    ghostColour();
    const float bars[4][4] = {
        // left          right          bottom           top
        {b.left,         b.right,       b.top - line,    b.top},
        {b.left,         b.right,       b.bottom,        b.bottom + line},
        {b.left,         b.left + line, b.bottom + line, b.top - line},
        {b.right - line, b.right,       b.bottom + line, b.top - line},
    };
    glBegin(GL_QUADS);
    for (const auto& [l, r, bottom, t] : bars) {
        glVertex3f(l, bottom, 0.0f);
        glVertex3f(l, t, 0.0f);
        glVertex3f(r, t, 0.0f);
        glVertex3f(r, bottom, 0.0f);
    }
    glEnd();
}

// Inside the box where the run ended, as the outline is: a cross for a
// death, a tick for Level Complete.
void drawGhostEnd(const Rect& b, bool died) {
    ghostColour();
    const float w = b.right - b.left, h = b.top - b.bottom;
    const float l = b.left + line, r = b.right - line, bottom = b.bottom + line, t = b.top - line;
    if (died) {
        bar(l, bottom, r, t);
        bar(l, t, r, bottom);
    } else {
        const float footX = b.left + 0.4f * w, footY = b.bottom + 0.2f * h;
        bar(l, b.bottom + 0.5f * h, footX, footY);
        bar(footX, footY, r, t);
    }
}

// In the view's upper left corner, in the band of backdrop above the
// corridor (white on it); or a line under the end-of-game text, in its colour.
void drawRaceText(const char* text, RaceTextPlace place) {
    switch (place) {
    case RaceTextPlace::corner: {
        glColor3f(1.0f, 1.0f, 1.0f);
        const double left = -nearHalfHeight * viewAspectRatio() + 0.003;
        drawText(text, float(left), float(nearHalfHeight - 0.006), -0.1f, textScale);
        break;
    }
    case RaceTextPlace::underLevelComplete:
        glColor3f(1.0f, 1.0f, 1.0f);
        drawText(text, -0.025f, -0.0115f, -0.1f, textScale);
        break;
    case RaceTextPlace::underGameOver:
        glColor3f(0.0f, 0.0f, 0.0f);
        drawText(text, -0.025f, -0.0115f, -0.1f, textScale);
        break;
    }
}
