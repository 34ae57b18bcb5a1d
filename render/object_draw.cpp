#include <iterator>

#include "gl.h"
#include "render.h"

namespace {

enum class Marker { none, bar, line };

// The player's direction marker by aimCode. A bar is drawOffsetRect with the
// offsets, anchored at the centre plus (width, height) times the anchor factors;
// a line is drawThickLine from the centre. Three or four directions: no marker.
struct MarkerRow {
    int aimCode;
    Marker kind;
    float dx0, dy0, dx1, dy1;
    float widthFactor, heightFactor;
};

constexpr MarkerRow markerTable[] = {
    //  aim   kind            dx0    dy0    dx1    dy1   width  height
    {    0, Marker::bar,   -0.3f, -0.02f, 0.3f,  0.02f,  0.5f,  0.0f},   // none: right edge
    { 2000, Marker::bar,   -0.3f, -0.02f, 0.3f,  0.02f,  0.5f,  0.0f},   // right
    { 2010, Marker::bar,   -0.3f, -0.02f, 0.3f,  0.02f,  0.5f,  0.0f},   // right and left
    {    3, Marker::bar,   -0.3f, -0.02f, 0.3f,  0.02f,  0.5f,  0.0f},   // up and down
    {   10, Marker::bar,   -0.3f, -0.02f, 0.3f,  0.02f, -0.5f,  0.0f},   // left: left edge
    {    1, Marker::bar,  -0.02f,  -0.3f, 0.02f, 0.3f,   0.0f,  0.25f},  // up: above the centre
    {    2, Marker::bar,  -0.02f,  -0.3f, 0.02f, 0.3f,   0.0f, -0.25f},  // down: below it
    { 2001, Marker::line,   0.0f,   0.0f, 0.4f,  0.4f,   0.0f,  0.0f},   // right and up
    { 2002, Marker::line,   0.0f,   0.0f, 0.4f, -0.4f,   0.0f,  0.0f},   // right and down
    {   11, Marker::line,   0.0f,   0.0f, -0.4f, 0.4f,   0.0f,  0.0f},   // left and up
    {   12, Marker::line,   0.0f,   0.0f, -0.4f, -0.4f,  0.0f,  0.0f},   // left and down
};

void drawBox(const KWobject& o) {
    const Rect b = o.bounds();
    drawRect(b.left, b.right, b.bottom, b.top);
}

}  // namespace

void drawTerrain(const KWterrain& t) {
    glColor3f(0.7f, 1.0f, 0.5f);
    drawBox(t);
}

void drawBullet(const KWbullet& b) {
    glColor3f(1.0f, 1.0f, 1.0f);  // the same for both owners
    drawBox(b);
}

void drawCritter(const KWcritter& c) {
    glColor3f(1.0f, 1.0f, 0.5f);
    drawBox(c);
    // The barrel: a bar centred on the middle of the left edge.
    const Vec2 p = c.position();
    glColor3f(0.5f, 0.5f, 0.5f);
    drawOffsetRect(-0.1f, -0.02f, 0.1f, 0.02f, p.x - c.width * 0.5f, p.y);
}

void drawCharacter(const KWcharacter& player) {
    glColor3f(0.5f, 1.0f, 1.0f);
    drawBox(player);
    const MarkerRow* row = nullptr;
    for (const MarkerRow& r : markerTable)
        if (r.aimCode == player.aimCode) row = &r;
    if (!row) return;
    const Vec2 p = player.position();
    const float x = p.x + player.width * row->widthFactor;
    const float y = p.y + player.height * row->heightFactor;
    glColor3f(0.5f, 0.5f, 0.5f);
    if (row->kind == Marker::bar)
        drawOffsetRect(row->dx0, row->dy0, row->dx1, row->dy1, x, y);
    else
        drawThickLine(row->dx0, row->dy0, row->dx1, row->dy1, x, y);
}
