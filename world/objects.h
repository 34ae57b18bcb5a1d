#pragma once

#include <cstdint>
#include <cstring>

#include "scene.h"
#include "vec2.h"

// Every object of the world is a plain value: copied into the lists, copied when
// a removal shifts a list, copied when the frame hands the player to the spawner.
class KWobject {
public:
    virtual void update(float dt) = 0;
    virtual void draw() = 0;

    Vec2 position() const { return centre; }
    Rect bounds() const { return box; }

    Vec2 centre{0, 0};
    Rect box{-0.5f, 0.5f, -0.5f, 0.5f};

protected:
    KWobject() = default;
    KWobject(const KWobject&) = default;
    KWobject& operator=(const KWobject&) = default;
    ~KWobject() = default;  // never destroyed through a base pointer
};

// Drawing an object hands it to the scene; each class has its own scene step.

// A fixed block of the corridor: floor, ceiling or platform.
class KWterrain final : public KWobject {
public:
    KWterrain();
    void update(float dt) override;
    void draw() override { scene->terrain(*this); }

    bool floorSide = true;
    float wallOffset = 0;
    float startColumn = 0;
    float width = 0;
    float height = 0;
};

// The player.
class KWcharacter final : public KWobject {
public:
    KWcharacter();
    void update(float dt) override;
    void draw() override { scene->character(*this); }
    Vec2 velocity() const { return vel; }

    Vec2 vel{0, 0};
    Vec2 acc{0, 0};
    bool alive = true;
    float height = 0;
    float width = 0;
    int aimCode = 0;
    bool canJump = false;
    bool touchAbove = false;
    bool touchBelow = false;
    bool touchLeft = false;
    bool touchRight = false;
};

// An enemy.
class KWcritter final : public KWobject {
public:
    KWcritter();
    void update(float dt) override;
    void draw() override { scene->critter(*this); }
    Vec2 velocity() const { return vel; }

    float height = 0;
    float width = 0;
    Vec2 vel{0, 0};
    Vec2 acc{0, 0};
    bool canJump = false;
    bool touchAbove = false;
    bool touchBelow = false;
    bool touchLeft = false;
    bool touchRight = false;
    float fireTimer = 0;
};

// A shot; owner 0 is the player's, 1 a critter's.
class KWbullet final : public KWobject {
public:
    explicit KWbullet(float ownerCode);
    // Here rather than in motion.cpp: the frame's walk over the bullets runs
    // it for each of them, inline. The box is boxAround's, each edge the exact
    // centre -+ half the size rounded once to float. Where half of each size is
    // exact in float, the float sum is that already: a float sum rounds the
    // same directly as through double, which has more than 2 * 24 + 2 bits.
    // Other sizes (zero, infinite, NaN, below 2^-125) take boxAround itself.
    void update(float dt) override {
        if (gameSized())
            moveGameSized(dt);
        else
            moveAnySize(dt);
    }
    // Every bullet of the game is a 0.05 square (makeBullet), whose half, 0.025,
    // is exact: its move needs neither the sizes nor a test of their halves.
    // The sizes are compared as bits, each against the one constant.
    bool gameSized() const {
        std::uint32_t w, h;
        std::memcpy(&w, &width, sizeof w);
        std::memcpy(&h, &height, sizeof h);
        return (w == gameSizeBits) & (h == gameSizeBits);
    }
    // Field by field: as two Vec2 and a Rect, GCC 12 builds them in vector
    // registers the long way round.
    void moveGameSized(float dt) {
        const float x = centre.x + vel.x * dt, y = centre.y + vel.y * dt;
        constexpr float half = gameSize * 0.5f;
        centre.x = x;
        box.left = x - half;
        box.right = x + half;
        centre.y = y;
        box.bottom = y - half;
        box.top = y + half;
    }
    void moveAnySize(float dt) {
        const float x = centre.x + vel.x * dt, y = centre.y + vel.y * dt;
        const float halfWidth = width * 0.5f, halfHeight = height * 0.5f;
        centre.x = x;
        box.left = x - halfWidth;
        box.right = x + halfWidth;
        centre.y = y;
        box.bottom = y - halfHeight;
        box.top = y + halfHeight;
        if (!halvesExact()) [[unlikely]] boxInDouble();
    }
    void draw() override { scene->bullets({this, 1}); }
    Vec2 velocity() const { return vel; }
    // boxAround for the sizes whose half is not exact in float; out of line,
    // as no bullet of the game has one.
    void boxInDouble();
    // Whether half of each size is certainly exact in float: so for every
    // finite size from 2^-125 up, whose half is a normal float (an exponent
    // field from 2 to 254). Tested in integers, which run beside the float work
    // of the move; the bits through std::memcpy, as emscripten's C++ library
    // has no std::bit_cast.
    bool halvesExact() const {
        std::uint32_t w, h;
        std::memcpy(&w, &width, sizeof w);
        std::memcpy(&h, &height, sizeof h);
        w &= 0x7fffffffu;
        h &= 0x7fffffffu;
        return (w - 0x01000000u < 0x7e800000u) & (h - 0x01000000u < 0x7e800000u);
    }

    int owner = 0;
    float width = 0;
    float height = 0;
    Vec2 vel{0, 0};

    static constexpr float gameSize = 0.05f;
    static constexpr std::uint32_t gameSizeBits = 0x3d4ccccdu;  // 0.05f
};
