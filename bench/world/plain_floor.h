#pragma once

// The floor under the world's bullet figures: the same bullets moved in plain
// float arrays, to the same bits (centre + vel * dt, each component rounded on
// its own, then the box), and no objects, calls or rules around it. A benchmark
// puts the world's time beside this one's, measured in the same run.
//
// The world's box edge is the exact centre -+ size / 2 rounded once to float.
// Where half the size is exact in float (any size not below 2^-125, as the
// bullets' 0.05), the float sum itself is that: a float sum or difference
// rounds the same directly as through double, which has more than 2 * 24 + 2
// bits. So the floor adds in float; sameAsTheWorld() checks the outcome.
#include <cstddef>
#include <cstring>
#include <vector>

#include "world/objects.h"

inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct PlainBullets {
    std::vector<float> x, y, vx, vy, width, height, left, right, bottom, top;

    explicit PlainBullets(const std::vector<KWbullet>& from) {
        for (const KWbullet& b : from) {
            x.push_back(b.centre.x);
            y.push_back(b.centre.y);
            vx.push_back(b.vel.x);
            vy.push_back(b.vel.y);
            width.push_back(b.width);
            height.push_back(b.height);
            left.push_back(b.box.left);
            right.push_back(b.box.right);
            bottom.push_back(b.box.bottom);
            top.push_back(b.box.top);
        }
    }
    std::size_t size() const { return x.size(); }

    // Moves the first `count` bullets by dt. Out of line: inlined into a timing
    // loop with a constant dt, GCC 12 reloads its constants for every bullet.
    [[gnu::noinline]] void move(std::size_t count, float dt) {
        float* const px = x.data();
        float* const py = y.data();
        const float* const pvx = vx.data();
        const float* const pvy = vy.data();
        const float* const pw = width.data();
        const float* const ph = height.data();
        float* const pl = left.data();
        float* const pr = right.data();
        float* const pb = bottom.data();
        float* const pt = top.data();
        for (std::size_t i = 0; i < count; ++i) {
            const float cx = px[i] + pvx[i] * dt;
            const float cy = py[i] + pvy[i] * dt;
            px[i] = cx;
            py[i] = cy;
            const float halfWidth = pw[i] * 0.5f;
            const float halfHeight = ph[i] * 0.5f;
            pl[i] = cx - halfWidth;
            pr[i] = cx + halfWidth;
            pb[i] = cy - halfHeight;
            pt[i] = cy + halfHeight;
        }
    }

    // Whether every box is the one the world's rule gives for its centre.
    bool sameAsTheWorld() const {
        for (std::size_t i = 0; i < size(); ++i) {
            const Rect world = boxAround({x[i], y[i]}, width[i], height[i]);
            if (!sameBits(world.left, left[i]) || !sameBits(world.right, right[i]) ||
                !sameBits(world.bottom, bottom[i]) || !sameBits(world.top, top[i]))
                return false;
        }
        return true;
    }

    // Something of every result, so that no move can be left out.
    double sum() const {
        double s = 0;
        for (std::size_t i = 0; i < size(); ++i) s += double(left[i]) + double(right[i]) + double(bottom[i]) + double(top[i]);
        return s;
    }
};
