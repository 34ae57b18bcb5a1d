#include <cmath>

#include "rules.h"
#include "terrain_index.h"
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

TerrainIndex terrain;

Reach coveredRange() {
    Reach reach = terrain.range();
    reach.cover(player.bounds());
    for (std::size_t i = 0; i < critters.size(); ++i) reach.cover(critters[i].bounds());
    return reach;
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

// Over the pieces the mover could overlap (all of them without the shortcuts);
// as contacts only set bytes, which pieces come in which order changes nothing.
template <bool shortcuts, class Mover>
void recordAllContacts(Mover& m, double verticalFactor) {
    m.touchRight = m.touchLeft = m.touchAbove = m.touchBelow = false;
    auto visit = [&](std::size_t i) {
        if (boxesOverlap(m.bounds(), terrainPieces[i].bounds())) recordContacts(m, terrainPieces[i], verticalFactor);
    };
    if (shortcuts)
        terrain.forCandidates(m.bounds(), visit);
    else
        for (std::size_t i = 0; i < terrainPieces.size(); ++i) visit(i);
}

bool hitsTerrain(const KWbullet& b) {
    for (std::size_t i = 0; i < terrainPieces.size(); ++i)
        if (boxesOverlap(b.bounds(), terrainPieces[i].bounds())) return true;
    return false;
}

// What the pass finds of the bullets: how many could meet anything, whether a
// critter's bullet meets the player, the player's bullets that lie within the
// critters' own range (the only ones that can meet a critter), and the
// positions of those that meet a piece, in list order.
std::size_t reachableCount = 0;
std::vector<std::size_t> nearSlots, spentSlots;
std::size_t nearCount = 0, spentCount = 0;

// What the walk judges each bullet by, gathered before it: the range of
// everything a bullet could meet, the critters' own, the player's box and the
// terrain's columns, all as values the walk keeps in registers.
template <bool shortcuts>
struct Judge {
    Reach reach, critterRange;
    Rect playerBox;
    TerrainIndex::Columns columns;
    std::size_t* near;
    std::size_t* spent;
    std::size_t n = 0, nearN = 0, spentN = 0;
    bool playerHit = false;

    // With `ordered`, the box is known to have left <= right and bottom <= top.
    // The box is the bullet's own, just stored: the compiler takes it from
    // the registers it was stored from, and the slow paths from memory.
    template <bool ordered>
    void operator()(const KWbullet& b, std::size_t i) {
        const Rect& box = b.box;
        if (shortcuts && (ordered ? reach.outsideOrdered(box) : reach.outside(box))) return;
        ++n;
        playerHit |= (b.owner == 1) & boxesOverlap(playerBox, box);
        near[nearN] = i;
        nearN += (b.owner == 0) &
                 (!shortcuts || !(ordered ? critterRange.outsideOrdered(box) : critterRange.outside(box)));
        spent[spentN] = i;
        spentN += shortcuts ? terrain.hitsAny<ordered>(box, columns) : hitsTerrain(b);
    }
};

// One walk over the bullets: `move` each (or not: the tests' pass), then
// judge it where it is now, unless it lies beyond the range of everything it
// could meet (with the shortcuts). The findings depend only on the boxes,
// none on another finding, so the walk gathers them and the pass applies them
// in the rules' order after it. A bullet of the game's size has its own move,
// whose box is in order. The owners come mixed in the list: each finding is
// written for every bullet judged, and its count moves on only where it
// holds, with no branch on the owner. Returns whether a critter's bullet
// meets the player.
template <bool shortcuts, bool move>
bool walkBullets(float dt) {
    Judge<shortcuts> judge;
    judge.reach = coveredRange();
    for (std::size_t i = 0; i < critters.size(); ++i) judge.critterRange.cover(critters[i].bounds());
    judge.playerBox = player.bounds();
    judge.columns = terrain.columns();
    KWbullet* const list = bullets.data();
    const std::size_t count = bullets.size();
    if (nearSlots.size() < count) nearSlots.resize(count), spentSlots.resize(count);
    judge.near = nearSlots.data();
    judge.spent = spentSlots.data();
    for (std::size_t i = 0; i < count; ++i) {
        KWbullet& b = list[i];
        if (move && b.gameSized()) {
            b.moveGameSized(dt);
            judge.template operator()<true>(b, i);
        } else {
            if (move) b.moveAnySize(dt);
            judge.template operator()<false>(b, i);
        }
    }
    reachableCount = judge.n;
    nearCount = judge.nearN;
    spentCount = judge.spentN;
    return judge.playerHit;
}

bool hitByPlayerBullet(const KWcritter& c) {
    for (std::size_t k = 0; k < nearCount; ++k)
        if (boxesOverlap(bullets[nearSlots[k]].bounds(), c.bounds())) return true;
    return false;
}

// The pass itself, with the walk's findings.
template <bool shortcuts>
void resolveReachable(bool playerHitByABullet) {
    static const double playerFactor = double(1.02f);
    recordAllContacts<shortcuts>(player, playerFactor);

    for (std::size_t i = 0; i < critters.size(); ++i)
        if (boxesOverlap(player.bounds(), critters[i].bounds())) player.alive = false;

    if (playerHitByABullet) player.alive = false;

    // A player's bullet is not used up by a hit: it removes every critter it
    // overlaps. After a removal the same place is visited again.
    for (std::size_t i = 0; i < critters.size();) {
        recordAllContacts<shortcuts>(critters[i], 1.0);
        if (hitByPlayerBullet(critters[i]))
            critters.erase(critters.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }

    // A bullet that meets a piece is used up; the others keep their order.
    if (spentCount == 0) return;
    const std::size_t* const spent = spentSlots.data();
    std::size_t to = spent[0];
    for (std::size_t k = 0; k < spentCount; ++k) {
        const std::size_t end = k + 1 < spentCount ? spent[k + 1] : bullets.size();
        for (std::size_t from = spent[k] + 1; from < end; ++from) bullets[to++] = bullets[from];
    }
    bullets.erase(bullets.begin() + std::ptrdiff_t(to), bullets.end());
}

template <bool move>
void pass(float dt) {
    if (skipUnreachableBullets) {
        terrain.update(terrainPieces);
        resolveReachable<true>(walkBullets<true, move>(dt));
    } else {
        resolveReachable<false>(walkBullets<false, move>(dt));
    }
}

}  // namespace

std::size_t reachableBulletCount() { return reachableCount; }

void resolveCollisions() { pass<false>(0); }

void moveBulletsAndResolveCollisions(float dt) { pass<true>(dt); }
