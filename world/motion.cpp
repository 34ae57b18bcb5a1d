#include "objects.h"

// Gravity points toward the nearer wall; the centre line itself counts as the lower half.
static float gravityAt(float y) { return y > 0 ? 9.8f : -9.8f; }

// The player and the critters move alike, each on its own fields. Contacts are
// those recorded last frame; a stop in the direction of gravity also skips the
// a*dt^2/2 term, so a resting object does not sink into its surface.
template <class Mover>
static void moveUnderGravity(Mover& m, float dt) {
    Vec2 v = m.vel;
    const Vec2 a = m.acc;
    bool stoppedByGravitySide = false;

    if (m.touchAbove && v.y > 0) {
        v.y = 0;
        m.canJump = true;
        if (a.y > 0) stoppedByGravitySide = true;
    }
    if (m.touchBelow && v.y < 0) {
        v.y = 0;
        m.canJump = true;
        if (a.y < 0) stoppedByGravitySide = true;
    }
    if (m.touchRight && v.x > 0) v.x = 0;
    if (m.touchLeft && v.x < 0) v.x = 0;

    Vec2 p = m.centre + v * dt;
    if (!stoppedByGravitySide) {
        const float h = (dt * dt) * 0.5f;
        p = p + a * h;
    }
    m.vel = v + a * dt;
    m.acc.y = gravityAt(p.y);
    m.centre = p;
    m.box = boxAround(p, m.width, m.height);
}

void KWcharacter::update(float dt) { moveUnderGravity(*this, dt); }
void KWcritter::update(float dt) { moveUnderGravity(*this, dt); }

// Terrain never moves.
void KWterrain::update(float) {}
