#pragma once

// A point, velocity or acceleration: two 32-bit floats. Each operation rounds
// every component to float on its own, which the replays depend on.
struct Vec2 {
    float x = 0;
    float y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator*(Vec2 v, float s) { return {v.x * s, v.y * s}; }

// An object's box, in this field order.
struct Rect {
    float left = 0;
    float right = 0;
    float bottom = 0;
    float top = 0;
};

// The box of a given size around a centre, each edge the exact value rounded once.
inline Rect boxAround(Vec2 c, float width, float height) {
    return {float(double(c.x) - double(width) / 2), float(double(c.x) + double(width) / 2),
            float(double(c.y) - double(height) / 2), float(double(c.y) + double(height) / 2)};
}
