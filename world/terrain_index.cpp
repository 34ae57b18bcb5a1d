#include "terrain_index.h"

#include <algorithm>
#include <cstring>

#include "rules.h"

namespace {

// Columns half a unit wide; each reaches 0.75 beyond its own half unit on
// both sides, so that a box up to 0.75 wide (every bullet, critter and the
// player) whose left edge lies in the half unit lies in the column.
constexpr float columnWidth = 0.5f;
constexpr float columnMargin = 0.75f;
constexpr std::size_t mostColumns = 4096;

// A piece with p.right <= left, or with p.left >= right and p.left <= p.right,
// overlaps no box whose x edges lie within [left, right] in order: the box's
// left edge cannot be inside the piece's x range nor the piece's right edge
// inside the box's. Any other piece (a NaN edge, say) is a member.
bool reachesInto(Rect p, float left, float right) {
    return !(p.right <= left) && !(p.left >= right && p.left <= p.right);
}

// Likewise in y: a piece with p.top <= low, or with p.bottom >= high and
// p.bottom <= p.top, overlaps no box with low <= bottom <= top <= high.
bool clearOf(Rect p, float low, float high) { return p.top <= low || (p.bottom >= high && p.bottom <= p.top); }

// The widest band between the pieces' y spans, as low and high; none at all
// (an empty band, which no box lies in) where a piece is not a plain span or
// no band is bounded; the whole of y where there are no pieces.
void freeBand(std::vector<Rect> ys, float& low, float& high) {
    low = INFINITY;
    high = -INFINITY;
    bool regular = true;
    for (const Rect& p : ys) regular = regular && p.bottom <= p.top;  // false for a NaN too
    if (ys.empty()) {
        low = -INFINITY;
        high = INFINITY;
    } else if (regular) {
        std::sort(ys.begin(), ys.end(), [](const Rect& a, const Rect& b) { return a.bottom < b.bottom; });
        float top = ys[0].top;
        for (std::size_t i = 1; i < ys.size(); ++i) {
            if (ys[i].bottom >= top && !(ys[i].bottom - top <= high - low)) {
                low = top;
                high = ys[i].bottom;
            }
            top = std::max(top, ys[i].top);
        }
    }
    // The band holds by the rule above, checked piece by piece: what the pass
    // relies on is this check, not the sweep.
    for (const Rect& p : ys)
        if (!clearOf(p, low, high)) low = INFINITY, high = -INFINITY;
}

}  // namespace

void TerrainIndex::update(const std::vector<KWterrain>& pieces) {
    bool same = boxes_.size() == pieces.size();
    for (std::size_t i = 0; same && i < pieces.size(); ++i)
        same = std::memcmp(&boxes_[i], &pieces[i].box, sizeof(Rect)) == 0;
    if (same) return;
    boxes_.clear();
    for (const KWterrain& t : pieces) boxes_.push_back(t.box);
    build();
}

void TerrainIndex::build() {
    range_ = Reach{};
    for (const Rect& r : boxes_) range_.cover(r);
    columns_.clear();
    members_.clear();
    lookup_ = Columns{};
    const float span = range_.high - range_.low;
    if (!(std::isfinite(span) && span > 0)) return;  // no pieces, or none of finite extent: no columns
    const float wanted = span / columnWidth;
    const std::size_t count = wanted < float(mostColumns) ? std::size_t(wanted) + 1 : mostColumns;
    const float origin = range_.low;
    const float width = span / float(count);
    for (std::size_t k = 0; k < count; ++k) {
        Column c{};
        c.left = origin + float(k) * width - columnMargin;
        c.right = origin + float(k + 1) * width + columnMargin;
        c.first = std::uint32_t(members_.size());
        std::vector<Rect> ys;  // the members' y spans
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            const Rect& p = boxes_[i];
            if (!reachesInto(p, c.left, c.right)) continue;
            members_.push_back(std::uint32_t(i));
            ys.push_back(p);
        }
        c.count = std::uint32_t(members_.size() - c.first);
        freeBand(ys, c.gapLow, c.gapHigh);
        columns_.push_back(c);
    }
    freeBand(boxes_, lookup_.bandLow_, lookup_.bandHigh_);
    lookup_.origin_ = origin;
    lookup_.scale_ = float(count) / span;
    lookup_.count_ = float(count);
    lookup_.columns_ = columns_.data();
}

bool TerrainIndex::hitsAnyOf(const Rect& box, const Column* c) const {
    if (c) {
        for (std::uint32_t k = c->first; k < c->first + c->count; ++k)
            if (boxesOverlap(box, boxes_[members_[k]])) return true;
        return false;
    }
    if (range_.outside(box)) return false;
    for (const Rect& p : boxes_)
        if (boxesOverlap(box, p)) return true;
    return false;
}
