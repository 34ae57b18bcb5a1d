#include "rules.h"
#include "world_state.h"

// The right edge of one box strictly inside the other's x range, and likewise for
// the tops. So two boxes with equal right edges (or equal tops) never overlap,
// not even two identical boxes.
bool boxesOverlap(Rect a, Rect b) {
    // The vertical test first: the pieces are horizontal slabs, and most boxes
    // tested against them (bullets in flight) miss them vertically.
    return ((a.bottom < b.top && b.top < a.top) || (b.bottom < a.top && a.top < b.top)) &&
           ((a.left < b.right && b.right < a.right) || (b.left < a.right && a.right < b.right));
}

// Which sides of a moving object an overlapping piece lies on. The player needs
// its centre 1.02 half-heights from the piece's centre to count as above or
// below it, a critter one half-height. Only ever sets bytes.
template <class Mover>
static void recordContacts(Mover& m, const KWterrain& t, double verticalFactor) {
    const double dx = double(m.position().x) - double(t.position().x);
    const double dy = double(m.position().y) - double(t.position().y);
    if (dy >= verticalFactor * double(t.height) * 0.5) m.touchBelow = true;
    if (-dy >= verticalFactor * double(t.height) * 0.5) m.touchAbove = true;
    if (dx >= double(t.width) * 0.5) m.touchLeft = true;
    if (-dx >= double(t.width) * 0.5) m.touchRight = true;
}

template <class Mover>
static void recordAllContacts(Mover& m, double verticalFactor) {
    m.touchRight = m.touchLeft = m.touchAbove = m.touchBelow = false;
    for (std::size_t i = 0; i < terrainPieces.size(); ++i)
        if (boxesOverlap(m.bounds(), terrainPieces[i].bounds()))
            recordContacts(m, terrainPieces[i], verticalFactor);
}

static bool hitByPlayerBullet(const KWcritter& c) {
    for (std::size_t i = 0; i < bullets.size(); ++i)
        if (bullets[i].owner == 0 && boxesOverlap(bullets[i].bounds(), c.bounds())) return true;
    return false;
}

static bool hitsTerrain(const KWbullet& b) {
    for (std::size_t i = 0; i < terrainPieces.size(); ++i)
        if (boxesOverlap(b.bounds(), terrainPieces[i].bounds())) return true;
    return false;
}

void resolveCollisions() {
    static const double playerFactor = double(1.02f);
    recordAllContacts(player, playerFactor);

    for (std::size_t i = 0; i < critters.size(); ++i)
        if (boxesOverlap(player.bounds(), critters[i].bounds())) player.alive = false;

    for (std::size_t i = 0; i < bullets.size(); ++i)
        if (bullets[i].owner == 1 && boxesOverlap(player.bounds(), bullets[i].bounds())) player.alive = false;

    // A player's bullet is not used up by a hit: it removes every critter it
    // overlaps. After a removal the same place is visited again.
    for (std::size_t i = 0; i < critters.size();) {
        recordAllContacts(critters[i], 1.0);
        if (hitByPlayerBullet(critters[i]))
            critters.erase(critters.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }

    for (std::size_t i = 0; i < bullets.size();) {
        if (hitsTerrain(bullets[i]))
            bullets.erase(bullets.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}
