/*
 * Builds the corridor by turning each row of a constant table into a KWterrain at the end of
 * terrainPieces. Nothing is computed on the way, so the columns of a row must agree with each
 * other. The collision pass finds overlaps with the box, but picks the side of contact from the
 * centre, width and height; a row changed in only one of these would collide in one place and
 * report contacts for another.
 */
#include "rules.h"
#include "world_state.h"

namespace {

struct LevelRow {
    // x and y are the centre of the piece, the other four its box edges.
    float x, y, left, right, bottom, top;
    bool floorSide;
    // These give the same placement in layout terms: the left edge is -6.5 + 7 * startColumn, and
    // the centre lies wallOffset inside the wall at y = -3.5 or 3.5. For the third row, -6.5 + 7 *
    // 0.5 = -3, plus half of width 7 gives x = 0.5, and -3.5 + 1.05 gives y = -2.45.
    float wallOffset, startColumn, width, height;
};

// The corridor, in append order. Values are stored exactly as written; several
// sit an ulp or two off the short decimals of the layout (2.4499998, 7.4999995).
// Rows 3 to 18 come in groups of lower step, upper step, lower ledge, upper ledge.
constexpr LevelRow levelTable[] = {
    //      x            y          left          right        bottom         top     floor  wallOff  column      width  height
    {   17.517f,       -3.15f,       -6.5f,       41.534f,       -3.5f, -2.8000002f, true,  0.35f,      0.0f,   48.034f, 0.7f},  // floor
    {   17.517f,        3.15f,       -6.5f,       41.534f,  2.8000002f,        3.5f, false, 0.35f,      0.0f,   48.034f, 0.7f},  // ceiling
    {      0.5f,  -2.4499998f,         -3.f,          4.f, -2.7999997f,       -2.1f, true,  1.0500001f, 0.5f,         7.f, 0.7f},
    {1.8999999f,   2.4499998f, -1.6000001f,   5.3999996f,        2.1f,  2.7999997f, false, 1.0500001f, 0.7f,         7.f, 0.7f},
    {-0.19999969f,     -1.75f, -2.2999997f,   1.9000005f,       -2.1f,       -1.4f, true,  1.75f,      0.6f,  4.2000003f, 0.7f},
    {1.1999998f,        1.75f, -0.20000017f,        2.6f,        1.4f,        2.1f, false, 1.75f,      0.9f,        2.8f, 0.7f},
    { 9.599999f,  -2.4499998f,  6.0999994f,   13.099999f, -2.7999997f,       -2.1f, true,  1.0500001f, 1.8f,         7.f, 0.7f},
    {14.500001f,   2.4499998f,  10.300001f,        18.7f,        2.1f,  2.7999997f, false, 1.0500001f, 2.4f,   8.400001f, 0.7f},
    {      8.9f,       -1.75f,  7.4999995f,   10.299999f,       -2.1f,       -1.4f, true,  1.75f,      2.0f,        2.8f, 0.7f},
    {15.200001f,        1.75f,  13.800001f,        16.6f,        1.4f,        2.1f, false, 1.75f,      2.9f,        2.8f, 0.7f},
    {     20.1f,  -2.4499998f,  17.300001f,        22.9f, -2.7999997f,       -2.1f, true,  1.0500001f, 3.4f,        5.6f, 0.7f},
    {25.349998f,   2.4499998f,  22.199999f,   28.499998f,        2.1f,  2.7999997f, false, 1.0500001f, 4.1f,  6.2999997f, 0.7f},
    {     21.5f,       -1.75f,       20.1f,        22.9f,       -2.1f,       -1.4f, true,  1.75f,      3.8f,        2.8f, 0.7f},
    {     25.7f,        1.75f,  24.300001f,        27.1f,        1.4f,        2.1f, false, 1.75f,      4.4f,        2.8f, 0.7f},
    {     32.7f,  -2.4499998f,       28.5f,        36.9f, -2.7999997f,       -2.1f, true,  1.0500001f, 5.0f,   8.400001f, 0.7f},
    {    35.85f,   2.4499998f, 31.999998f,   39.699997f,        2.1f,  2.7999997f, false, 1.0500001f, 5.5f,  7.7000003f, 0.7f},
    {     33.4f,       -1.75f,        32.f,   34.800003f,       -2.1f,       -1.4f, true,  1.75f,      5.5f,        2.8f, 0.7f},
    {     36.9f,        1.75f,       35.5f,   38.300003f,        1.4f,        2.1f, false, 1.75f,      6.0f,        2.8f, 0.7f},
};

}  // namespace

// Appends without clearing, so a second call on a filled list would double every piece; initGame
// calls it only while the list is empty.
void buildLevel() {
    for (const LevelRow& row : levelTable) {
        // The constructor places a default piece; every field it sets is overwritten below.
        KWterrain piece;
        piece.centre = {row.x, row.y};
        piece.box = {row.left, row.right, row.bottom, row.top};
        piece.floorSide = row.floorSide;
        piece.wallOffset = row.wallOffset;
        piece.startColumn = row.startColumn;
        piece.width = row.width;
        piece.height = row.height;
        terrainPieces.push_back(piece);
    }
}
