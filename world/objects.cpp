#include "objects.h"

#include "rules.h"

// Placed by the same rule as every level piece, evaluated in double and rounded
// once: x comes out as 6.1000004 and the left edge as 5.4000006.
KWterrain::KWterrain() {
    wallOffset = 0.35f;
    startColumn = 1.7f;
    width = 1.4f;
    height = 0.7f;
    const double x = -6.5 + 7 * double(startColumn) + double(width) / 2;
    const float cx = float(x);
    const float cy = float(floorSide ? -3.5 + double(wallOffset) : 3.5 - double(wallOffset));
    centre = {cx, cy};
    box = boxAround(centre, width, height);
}

// The player's box top starts just above the centre line, with gravity still
// pointing down, so its first frames fall toward the floor.
KWcharacter::KWcharacter() {
    centre = {-4.75f, -0.3499302f};
    box = {-5.1f, -4.4f, -0.6999302f, 6.979704e-05f};
    vel = {0, 0};
    acc = {0, -9.8f};
    alive = true;
    height = 0.7f;
    width = 0.7f;
    aimCode = 2000;
}

// Every spawn rule overwrites the centre, box and size.
KWcritter::KWcritter() {
    centre = {7.55f, 6.979704e-05f};
    box = {7.2000003f, 7.9f, -0.6999302f, 0.7000698f};
    height = 1.4f;
    width = 0.7f;
    acc = {0, -9.8f};
}

// The owner arrives as a float and is truncated toward zero.
KWbullet::KWbullet(float ownerCode) {
    centre = {-4.75f, -0.3499302f};
    box = {-5.1f, -4.4f, -0.6999302f, 6.979704e-05f};
    owner = int(ownerCode);
    width = 0.7f;
    height = 0.7f;
}

void KWbullet::boxInDouble() { box = boxAround(centre, width, height); }

KWbullet makeBullet(int owner, Vec2 centre, Vec2 velocity) {
    KWbullet b{float(owner)};
    b.owner = owner;
    b.width = KWbullet::gameSize;
    b.height = KWbullet::gameSize;
    b.centre = centre;
    b.box = boxAround(centre, b.width, b.height);  // the centre +- 0.025
    b.vel = velocity;
    return b;
}
