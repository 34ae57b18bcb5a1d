/*
 * Formats lines straight into one reused buffer and counts the bytes in use, until flush writes
 * them or take copies them out.
 */
#include "line_blocks.h"

#include <cstdio>

#include "world/world_state.h"

void LineBlocks::line(const WorldState& w, long long frame, float dt, bool levelComplete, bool gameOver) {
    const std::size_t room = worldStateJsonRoom(w) + 1;
    // Done before start is taken, since a resize can move the storage.
    if (buffer_.size() - used_ < room) buffer_.resize(used_ + room + block);
    char* const start = buffer_.data() + used_;
    char* end = writeWorldStateJson(start, w, frame, dt, levelComplete, gameOver, &floats_);
    *end++ = '\n';
    used_ += std::size_t(end - start);
}

bool LineBlocks::flush() {
    // One short write makes this and every later flush return false.
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, stdout) != used_) failed_ = true;
    used_ = 0;
    return !failed_;
}

std::vector<char> LineBlocks::take() {
    std::vector<char> out(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(used_));
    used_ = 0;
    return out;
}
