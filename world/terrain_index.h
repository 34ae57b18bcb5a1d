#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects.h"

// The x range that a set of boxes covers: an overlap needs an edge of one box
// strictly inside the other's x range, and every edge that can be inside lies
// in this range, so a box with both of its x edges at or beyond one end of it
// overlaps none of them. A NaN edge makes its own comparisons false and so
// never needs the range.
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
    // The same for a box known to have left <= right (or a NaN edge, which
    // fails both tests as it fails all four of outside's).
    bool outsideOrdered(Rect r) const { return (r.left >= high) | (r.right <= low); }
};

// The terrain's broad phase: the corridor cut into overlapping columns, each
// with the pieces that reach into it and the free band between them, so that
// a box in free air costs a few comparisons instead of a test against every
// piece. Built from the pieces' boxes, and built again whenever they differ
// from the ones it was built from (the game never moves terrain; tests do).
class TerrainIndex {
public:
    // Makes the index fit `pieces`; cheap when they are the ones it has.
    void update(const std::vector<KWterrain>& pieces);

    // The x range of all the pieces.
    const Reach& range() const { return range_; }

private:
    struct Column {
        float left, right;      // a box with both x edges within these is this column's
        float gapLow, gapHigh;  // one with bottom >= gapLow and top <= gapHigh meets none of its pieces
        std::uint32_t first, count;  // its pieces, in members_
    };

public:
    // What finding a box's column takes, as a value that a walk over many
    // boxes keeps in registers (the index itself is reached through memory
    // that the walk's stores could alias).
    class Columns {
    public:
        // The column whose edges hold both of the box's x edges, in order;
        // null when there is none (a box beyond the ends, wider than the
        // margin, with a NaN edge or its edges the wrong way round). With
        // `ordered`, the caller knows left <= right and bottom <= top (or a
        // NaN edge) already.
        template <bool ordered>
        const Column* columnFor(const Rect& box) const {
            const float at = (box.left - origin_) * scale_;
            if (!(at >= 0.0f && at < count_)) return nullptr;
            const Column& c = columns_[std::size_t(at)];
            // Checked against the column's own edges: the number only picks one.
            if (!(c.left <= box.left && (ordered || box.left <= box.right) && box.right <= c.right)) return nullptr;
            return &c;
        }
        // Whether the box lies in the free band that runs the terrain's whole
        // length (the corridor's middle), or in its column's: it meets no piece.
        template <bool ordered>
        bool inLongBand(const Rect& box) const {
            return box.bottom >= bandLow_ && box.top <= bandHigh_ && (ordered || box.bottom <= box.top);
        }
        template <bool ordered>
        static bool inBand(const Rect& box, const Column* c) {
            return c && box.bottom >= c->gapLow && box.top <= c->gapHigh && (ordered || box.bottom <= box.top);
        }

    private:
        friend class TerrainIndex;
        float origin_ = 0, scale_ = 0;  // a column's number: (left edge - origin) * scale
        float count_ = 0;
        const Column* columns_ = nullptr;
        float bandLow_ = INFINITY, bandHigh_ = -INFINITY;  // none until built
    };
    const Columns& columns() const { return lookup_; }

    // Whether `box` overlaps any of the pieces (boxesOverlap), exactly as a
    // test against every piece says. Inline up to the free band's test, which
    // settles a box in free air; `columns` is columns(), held by the caller.
    template <bool ordered = false>
    bool hitsAny(const Rect& box, const Columns& columns) const {
        if (columns.inLongBand<ordered>(box)) return false;
        const Column* c = columns.columnFor<ordered>(box);
        if (Columns::inBand<ordered>(box, c)) return false;
        return hitsAnyOf(box, c);
    }
    bool hitsAny(const Rect& box) const { return hitsAny(box, lookup_); }

    // Calls `visit(i)` for each piece i that `box` could overlap: every piece
    // it overlaps, in list order, and perhaps some others.
    template <class Visit>
    void forCandidates(Rect box, Visit visit) const {
        if (const Column* c = lookup_.columnFor<false>(box)) {
            for (std::uint32_t k = c->first; k < c->first + c->count; ++k) visit(std::size_t(members_[k]));
        } else {
            for (std::size_t i = 0; i < boxes_.size(); ++i) visit(i);
        }
    }

private:
    void build();
    // The rest of hitsAny: the column's pieces, or every piece without one.
    bool hitsAnyOf(const Rect& box, const Column* c) const;

    std::vector<Rect> boxes_;  // the pieces' boxes it was built from
    Reach range_;
    std::vector<Column> columns_;
    std::vector<std::uint32_t> members_;
    Columns lookup_;
};
