#pragma once

#include <cstddef>
#include <vector>

#include "replay/world_json.h"

struct WorldState;

// Lines of the world gathered into blocks of about a megabyte, each written
// with one write: as fast as the pipe takes them. A line longer than the rest
// of the block makes the block longer.
class LineBlocks {
public:
    void line(const WorldState& w, long long frame, float dt, bool levelComplete, bool gameOver);
    bool full() const { return used_ >= block; }
    // What is gathered, written; false when a write has failed.
    bool flush();
    // The gathered bytes, handed over (for a thread that writes them): the
    // blocks start again empty.
    std::vector<char> take();

    static constexpr std::size_t block = 1 << 20;

private:
    std::vector<char> buffer_ = std::vector<char>(2 * block);
    std::size_t used_ = 0;
    bool failed_ = false;
    FloatTextCache floats_;
};
