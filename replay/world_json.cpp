/*
 * Turns the world into one line of JSON by moving a cursor through the caller's buffer. Nothing
 * checks the buffer's end while writing: the caller first gets a bound from worldStateJsonRoom,
 * which depends on the numbers of critters and bullets, so the world must not gain any before the
 * line is written. Each helper writes at the cursor and moves it on, which makes the order of
 * calls the order of the fields. Floats go through a cache when one is given.
 */
#include "world_json.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "float_text.h"

#include "world/world_state.h"

namespace {

// The most characters of each part, with room to spare: a float is at most
// floatTextRoom, an integer at most 20, a bool 5; the keys and marks of a
// critter come to 142 characters and 10 floats, of a bullet to 66 and 8
// floats, of the rest to about 400 and 7 floats.
constexpr std::size_t roomForTheRest = 1024;
// The ten floats are six from box, three from motion and the fireTimer; 5 * 5 is the five flags of
// contacts, each as long as "false". A field added to critter needs its room added here.
constexpr std::size_t roomForACritter = 160 + 10 * floatTextRoom + 5 * 5;
constexpr std::size_t roomForABullet = 80 + 20 + 8 * floatTextRoom;

// A cursor in the line's buffer.
struct Out {
    char* at;
    FloatTextCache* cache;

    // The text of a literal, without its terminating zero.
    template <std::size_t N>
    void text(const char (&s)[N]) {
        std::memcpy(at, s, N - 1);
        at += N - 1;
    }
    // A float as the shortest decimal that reads back as the same float; a
    // non-finite one as the string "inf", "-inf" or "nan".
    void number(float v) {
        // JSON has no token for infinity or nan, so these become strings. They are caught before
        // the cache, which takes finite values only.
        if (std::isnan(v))
            text("\"nan\"");
        else if (std::isinf(v))
            v > 0 ? text("\"inf\"") : text("\"-inf\"");
        else
            at = cache ? cache->write(at, v) : writeShortestFloat(at, v);
    }
    // Twenty is exactly the length of the longest value, -9223372036854775808, so to_chars can't
    // run out of room and its error code needs no check.
    void number(long long v) { at = std::to_chars(at, at + 20, v).ptr; }
    void truth(bool v) { v ? text("true") : text("false"); }

    void box(const KWobject& o) {
        text("\"x\":");
        number(o.centre.x);
        text(",\"y\":");
        number(o.centre.y);
        text(",\"left\":");
        number(o.box.left);
        text(",\"right\":");
        number(o.box.right);
        text(",\"bottom\":");
        number(o.box.bottom);
        text(",\"top\":");
        number(o.box.top);
    }
    template <class Mover>
    void motion(const Mover& m) {
        text(",\"vx\":");
        number(m.vel.x);
        text(",\"vy\":");
        number(m.vel.y);
        text(",\"ay\":");
        number(m.acc.y);
    }
    template <class Mover>
    void contacts(const Mover& m) {
        text(",\"canJump\":");
        truth(m.canJump);
        text(",\"touchAbove\":");
        truth(m.touchAbove);
        text(",\"touchBelow\":");
        truth(m.touchBelow);
        text(",\"touchLeft\":");
        truth(m.touchLeft);
        text(",\"touchRight\":");
        truth(m.touchRight);
    }

    void player(const KWcharacter& p) {
        text("{");
        box(p);
        motion(p);
        text(",\"alive\":");
        truth(p.alive);
        text(",\"aimCode\":");
        number((long long)p.aimCode);
        contacts(p);
        text("}");
    }
    void critter(const KWcritter& c) {
        text("{");
        box(c);
        motion(c);
        contacts(c);
        text(",\"fireTimer\":");
        number(c.fireTimer);
        text("}");
    }
    void bullet(const KWbullet& b) {
        text("{\"owner\":");
        number((long long)b.owner);
        text(",");
        box(b);
        text(",\"vx\":");
        number(b.vel.x);
        text(",\"vy\":");
        number(b.vel.y);
        text("}");
    }
};

}  // namespace

std::size_t worldStateJsonRoom(const WorldState& w) {
    return roomForTheRest + roomForACritter * w.critters.size() + roomForABullet * w.bullets.size();
}

std::size_t worldStateJsonRoom() { return worldStateJsonRoom(world); }

char* FloatTextCache::write(char* out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The product wraps at 32 bits and its top 14 bits pick the slot: bits of 1 give 0x9E3779B1 >>
    // 18, slot 10125. Floats that share a slot overwrite each other, which costs time but never
    // gives a wrong text, as the full bits are compared below.
    Entry& e = entries_[std::size_t((bits * 0x9E3779B1u) >> (32 - bitsOfIndex))];
    // Every finite float's text has at most 15 characters: 16 are copied.
    static_assert(floatTextRoom >= 16 && sizeof e.text >= 16);
    // 0.0f has all its bits zero, just like an entry not yet filled, so the length has to tell the
    // two apart.
    if (e.length != 0 && e.bits == bits) {
        // The copy has a fixed size, whatever the text's length; what lands beyond the returned
        // end is overwritten by the next field.
        std::memcpy(out, e.text, 16);
        return out + e.length;
    }
    char* const end = writeShortestFloat(out, value);
    e.bits = bits;
    e.length = std::uint8_t(end - out);
    std::memcpy(e.text, out, 16);
    return end;
}

char* writeWorldStateJson(char* at, const WorldState& w, long long frame, float dt, bool levelComplete, bool gameOver,
                          FloatTextCache* cache) {
    Out out{at, cache};
    out.text("{\"frame\":");
    out.number(frame);
    out.text(",\"dt\":");
    out.number(dt);
    out.text(",\"scrollX\":");
    out.number(w.scrollX);
    out.text(",\"playerFireTimer\":");
    out.number(w.playerFireTimer);
    out.text(",\"spawnRuleDone\":\"");
    for (bool done : w.spawnRuleDone) *out.at++ = done ? '1' : '0';
    out.text("\",\"levelComplete\":");
    out.truth(levelComplete);
    out.text(",\"gameOver\":");
    out.truth(gameOver);
    out.text(",\"player\":");
    out.player(w.player);
    out.text(",\"critters\":[");
    for (std::size_t i = 0; i < w.critters.size(); ++i) {
        if (i) out.text(",");
        out.critter(w.critters[i]);
    }
    out.text("],\"bullets\":[");
    for (std::size_t i = 0; i < w.bullets.size(); ++i) {
        if (i) out.text(",");
        out.bullet(w.bullets[i]);
    }
    out.text("]}");
    return out.at;
}

char* writeWorldStateJson(char* at, long long frame, float dt, bool levelComplete, bool gameOver,
                          FloatTextCache* cache) {
    return writeWorldStateJson(at, world, frame, dt, levelComplete, gameOver, cache);
}

std::string worldStateJson(long long frame, float dt, bool levelComplete, bool gameOver) {
    // Sized for the longest possible line first, then cut to what was written.
    std::string line(worldStateJsonRoom(), '\0');
    line.resize(std::size_t(writeWorldStateJson(line.data(), frame, dt, levelComplete, gameOver) - line.data()));
    return line;
}
