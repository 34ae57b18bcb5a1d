// The terrain's index says of every box what a test against every piece says:
// boxes at, just inside and just beyond each edge of each piece of the level
// (and of a level with odd pieces), ordered, turned round and with NaN edges.
#include <cmath>
#include <vector>

#include "world/rules.h"
#include "world/terrain_index.h"
#include "world_fixture.h"

namespace {

class TerrainIndexTest : public WorldTest {
protected:
    static bool hitsAnyPiece(Rect box) {
        for (const KWterrain& t : terrainPieces)
            if (boxesOverlap(box, t.bounds())) return true;
        return false;
    }

    // Every box of the table around every edge of every piece, each against
    // the index both ways (as known in order and not), and how many hit.
    static int checkAllBoxes(const TerrainIndex& index) {
        const float sizes[] = {0.05f, 3.0f};
        int hits = 0;
        std::vector<float> xs, ys;
        for (const KWterrain& t : terrainPieces) {
            for (float x : {t.box.left, t.box.right})
                for (float d : {-INFINITY, INFINITY})
                    xs.push_back(x), xs.push_back(std::nextafter(x, d));
            for (float y : {t.box.bottom, t.box.top})
                for (float d : {-INFINITY, INFINITY})
                    ys.push_back(y), ys.push_back(std::nextafter(y, d));
        }
        xs.push_back(NAN);
        ys.push_back(NAN);
        for (float x : xs)
            for (float y : ys)
                for (float w : sizes)
                    for (float h : sizes) {
                        // The box starting at (x, y), and the one ending there.
                        for (const Rect box : {Rect{x, x + w, y, y + h}, Rect{x - w, x, y - h, y},
                                               Rect{x + w, x, y, y + h}, Rect{x, x + w, y + h, y}}) {
                            const bool expected = hitsAnyPiece(box);
                            EXPECT_EQ(index.hitsAny(box), expected)
                                << box.left << " " << box.right << " " << box.bottom << " " << box.top;
                            if (box.left <= box.right && box.bottom <= box.top) {
                                EXPECT_EQ(index.hitsAny<true>(box, index.columns()), expected);
                            }
                            hits += expected;
                        }
                    }
        return hits;
    }
};

}  // namespace

TEST_F(TerrainIndexTest, SaysWhatATestAgainstEveryPieceSays) {
    buildLevel();
    TerrainIndex index;
    index.update(terrainPieces);
    EXPECT_GT(checkAllBoxes(index), 0);
}

// Pieces the index cannot place in a band (NaN edges, upside down, infinite,
// a piece wider than everything) and pieces changed after it was built.
TEST_F(TerrainIndexTest, HoldsForOddPiecesAndFollowsAChangedLevel) {
    buildLevel();
    TerrainIndex index;
    index.update(terrainPieces);
    terrainPieces.push_back(piece(3, 5, 0.5f, 0.2f));        // upside down
    terrainPieces.push_back(piece(10, 10.2f, -0.3f, 0.3f));  // in the corridor's middle
    terrainPieces.push_back(piece(20, 21, NAN, 0.1f));
    terrainPieces.push_back(piece(30, NAN, -0.1f, 0.1f));
    terrainPieces.push_back(piece(-100, 100, 5, INFINITY));
    index.update(terrainPieces);
    EXPECT_GT(checkAllBoxes(index), 0);
    terrainPieces[0].box.top = 0;  // the floor, moved up to the middle
    index.update(terrainPieces);
    EXPECT_TRUE(index.hitsAny(Rect{1, 1.05f, -0.5f, -0.45f}));
    checkAllBoxes(index);
    terrainPieces.clear();
    index.update(terrainPieces);
    EXPECT_FALSE(index.hitsAny(Rect{1, 1.05f, -0.5f, -0.45f}));
}
