#include "rules.h"
#include "world_state.h"

// Critters ignore the player: they walk left, jump once per landing when blocked
// on the left, and fire left every two seconds.
void critterThink(KWcritter& c, float dt) {
    const Vec2 centre = c.position();
    Vec2 v = c.velocity();

    v.x = -2.2f;
    if (c.touchLeft && c.canJump) {
        v.y = c.acc.y < 0 ? 4.8f : -4.8f;
        c.canJump = false;
    }

    // The timer restarts at 0, not at its excess, so one call fires at most once.
    c.fireTimer += dt;
    if (c.fireTimer > 2) {
        bullets.push_back(makeBullet(1, centre, {-3.5f, 0}));
        c.fireTimer = 0;
    }

    c.vel = v;
}
