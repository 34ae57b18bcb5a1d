#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One JSON line (without the newline) describing the whole world after a frame.
std::string worldStateJson(long long frame, float dt, bool levelComplete, bool gameOver);

struct WorldState;

// The most characters that line can have for the world as it is now (or as
// `w` holds it).
std::size_t worldStateJsonRoom();
std::size_t worldStateJsonRoom(const WorldState& w);

// The texts of floats written before, by their bits: a writer of many lines
// keeps one for all of them, as most values come back frame after frame (a
// bullet's height and velocity, a critter's size) and the shortest decimal
// costs far more to work out than to look up. A float's text is the same
// either way.
class FloatTextCache {
public:
    FloatTextCache() : entries_(size) {}
    // Writes the finite `value` at `out` (room for floatTextRoom characters)
    // and returns the end of what it wrote.
    char* write(char* out, float value);

private:
    struct Entry {
        std::uint32_t bits = 0;
        std::uint8_t length = 0;  // 0: empty
        char text[19] = {};
    };
    static constexpr std::size_t bitsOfIndex = 14, size = std::size_t(1) << bitsOfIndex;
    std::vector<Entry> entries_;
};

// The same line written at `out`, which has room for worldStateJsonRoom()
// characters; returns the end of what it wrote. Fixed fields in a fixed
// order, written straight into the buffer: kwsim writes a line a frame.
char* writeWorldStateJson(char* out, long long frame, float dt, bool levelComplete, bool gameOver,
                          FloatTextCache* cache = nullptr);
// The same for a copy of the world (kwsim writes its lines on other threads
// while the world runs on).
char* writeWorldStateJson(char* out, const WorldState& w, long long frame, float dt, bool levelComplete,
                          bool gameOver, FloatTextCache* cache);
