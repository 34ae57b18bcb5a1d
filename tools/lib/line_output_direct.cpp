#include "line_blocks.h"
#include "line_output.h"
#include "world/world_state.h"

// Each line written as its frame ends, into blocks of a megabyte.
struct LineOutput::Impl {
    LineBlocks blocks;
};

LineOutput::LineOutput(int) : impl_(std::make_unique<Impl>()) {}

LineOutput::~LineOutput() = default;

void LineOutput::frame(long long frame, float dt, bool levelComplete, bool gameOver) {
    impl_->blocks.line(world, frame, dt, levelComplete, gameOver);
    if (impl_->blocks.full()) impl_->blocks.flush();
}

bool LineOutput::finish() { return impl_->blocks.flush(); }
