#include "keys.h"
#include "platform.h"
#include "rules.h"
#include "world_state.h"

namespace {

struct AimRow {
    int aimCode;
    Vec2 velocity;
};

// Bullet velocity by aim. Diagonals use 7, the integer part of 10/sqrt(2), so a
// diagonal shot flies at about 9.9. Every other code fires straight right.
constexpr AimRow aimTable[] = {
    {   1, {  0,  10}},   // up
    {   2, {  0, -10}},   // down
    {  10, {-10,   0}},   // left
    {  11, { -7,   7}},   // left and up
    {  12, { -7,  -7}},   // left and down
    {2001, {  7,   7}},   // right and up
    {2002, {  7,  -7}},   // right and down
};
constexpr Vec2 defaultAim{10, 0};

bool held(int key, int alternative) { return keyHeld(key) || keyHeld(alternative); }

}  // namespace

Vec2 bulletVelocityForAim(int aimCode) {
    for (const AimRow& row : aimTable)
        if (row.aimCode == aimCode) return row.velocity;
    return defaultAim;
}

void handlePlayerInput(KWcharacter& p, float dt) {
    const Vec2 centre = p.position();
    Vec2 v = p.velocity();

    v.x = 0;
    p.aimCode = 0;
    if (held(vkUp, vkW)) p.aimCode += 1;
    if (held(vkDown, vkS)) p.aimCode += 2;
    if (held(vkLeft, vkA)) {
        p.aimCode += 10;
        v.x = -2.7f;
    }
    if (held(vkRight, vkD)) {  // tested after left: both held walk right
        p.aimCode += 2000;
        v.x = 2.7f;
    }

    playerFireTimer += dt;
    // The float timer against the double 0.3: the float nearest 0.3 already passes.
    if (keyHeld(vkControl) && double(playerFireTimer) > 0.3) {
        playerFireTimer = 0;
        bullets.push_back(makeBullet(0, centre, bulletVelocityForAim(p.aimCode)));
    }

    // A jump always goes against the current gravity.
    if (keyHeld(vkSpace) && p.canJump) {
        v.y = p.acc.y < 0 ? 4.8f : -4.8f;
        p.canJump = false;
    }

    p.vel = v;
}
