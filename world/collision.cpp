#include <cmath>
#include <span>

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

bool skipUnreachableBullets = true;

namespace {

// The x range that every box a bullet could meet this frame lies in: terrain,
// critters and the player. An overlap needs an edge of one box strictly inside
// the other's x range, and every edge that can be inside lies in this range, so
// a bullet with both of its edges at or beyond one end of it overlaps nothing.
// A NaN edge makes its own comparisons false and so never needs the range.
struct Reach {
    float low = INFINITY;
    float high = -INFINITY;

    void cover(Rect r) {
        for (float x : {r.left, r.right}) {
            if (x < low) low = x;
            if (x > high) high = x;
        }
    }
    // Without branches (& and |, not && and ||): bullets flying both ways
    // through the list leave a branch nothing to predict.
    bool outside(Rect r) const {
        return ((r.left >= high) & (r.right >= high)) | ((r.left <= low) & (r.right <= low));
    }
};

Reach terrainRange() {
    Reach reach;
    for (std::size_t i = 0; i < terrainPieces.size(); ++i) reach.cover(terrainPieces[i].bounds());
    return reach;
}

Reach coveredRange() {
    Reach reach = terrainRange();
    reach.cover(player.bounds());
    for (std::size_t i = 0; i < critters.size(); ++i) reach.cover(critters[i].bounds());
    return reach;
}

// The positions in `bullets` of the bullets that can still meet something,
// in list order: the first reachableCount of the slots, which only grow.
std::vector<std::size_t> reachableSlots;
std::size_t reachableCount = 0;

std::span<const std::size_t> reachable() { return {reachableSlots.data(), reachableCount}; }

// One walk over the bullets: `step` on each, then its reach against the range
// of the player, the critters and the terrain as they are now. Every position
// is written; the count only moves past a reachable one.
template <bool skip, class Step>
void walkBullets(Step step) {
    const Reach reach = coveredRange();
    KWbullet* const list = bullets.data();
    const std::size_t count = bullets.size();
    if (reachableSlots.size() < count) reachableSlots.resize(count);
    std::size_t* const slots = reachableSlots.data();
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        step(list[i]);
        slots[n] = i;
        n += !skip || !reach.outside(list[i].bounds());
    }
    reachableCount = n;
}

// The shortcut's switch read once, not in the walk.
template <class Step>
void walkBullets(Step step) {
    if (skipUnreachableBullets)
        walkBullets<true>(step);
    else
        walkBullets<false>(step);
}

// Which sides of a moving object an overlapping piece lies on. The player needs
// its centre 1.02 half-heights from the piece's centre to count as above or
// below it, a critter one half-height. Only ever sets bytes.
template <class Mover>
void recordContacts(Mover& m, const KWterrain& t, double verticalFactor) {
    const double dx = double(m.position().x) - double(t.position().x);
    const double dy = double(m.position().y) - double(t.position().y);
    if (dy >= verticalFactor * double(t.height) * 0.5) m.touchBelow = true;
    if (-dy >= verticalFactor * double(t.height) * 0.5) m.touchAbove = true;
    if (dx >= double(t.width) * 0.5) m.touchLeft = true;
    if (-dx >= double(t.width) * 0.5) m.touchRight = true;
}

template <class Mover>
void recordAllContacts(Mover& m, double verticalFactor) {
    m.touchRight = m.touchLeft = m.touchAbove = m.touchBelow = false;
    for (std::size_t i = 0; i < terrainPieces.size(); ++i)
        if (boxesOverlap(m.bounds(), terrainPieces[i].bounds()))
            recordContacts(m, terrainPieces[i], verticalFactor);
}

bool hitByPlayerBullet(const KWcritter& c) {
    for (std::size_t i : reachable())
        if (bullets[i].owner == 0 && boxesOverlap(bullets[i].bounds(), c.bounds())) return true;
    return false;
}

bool hitsTerrain(const KWbullet& b) {
    for (std::size_t i = 0; i < terrainPieces.size(); ++i)
        if (boxesOverlap(b.bounds(), terrainPieces[i].bounds())) return true;
    return false;
}

// The pass itself, over the reachable bullets.
void resolveReachable() {
    static const double playerFactor = double(1.02f);
    recordAllContacts(player, playerFactor);

    for (std::size_t i = 0; i < critters.size(); ++i)
        if (boxesOverlap(player.bounds(), critters[i].bounds())) player.alive = false;

    for (std::size_t i : reachable())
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

    // Every removal moves the bullets behind it one place forward. A bullet
    // beyond the terrain's own range (out where the critters walk) meets no
    // piece, by the same reasoning as the reach.
    const Reach pieces = terrainRange();
    const bool skip = skipUnreachableBullets;
    std::size_t removed = 0;
    for (std::size_t i : reachable()) {
        const std::size_t at = i - removed;
        if ((!skip || !pieces.outside(bullets[at].bounds())) && hitsTerrain(bullets[at])) {
            bullets.erase(bullets.begin() + std::ptrdiff_t(at));
            ++removed;
        }
    }
}

}  // namespace

std::size_t reachableBulletCount() { return reachableCount; }

void resolveCollisions() {
    walkBullets([](KWbullet&) {});
    resolveReachable();
}

void moveBulletsAndResolveCollisions(float dt) {
    walkBullets([dt](KWbullet& b) { b.update(dt); });
    resolveReachable();
}
