/*
 * Overlapping reasons are bits of one mask and share one span: minimised from 100 to 200 and a box
 * from 150 to 300 add 200 ticks, not 250.
 */
#include "pause_account.h"

#include <utility>

#include "shell_state.h"

void PauseAccount::measureOn(std::function<std::int64_t()> rawCounter) {
    rawCounter_ = std::move(rawCounter);
    reasons_ = 0;
    since_ = total_ = 0;
}

void PauseAccount::hold(PauseReason why) {
    if (!rawCounter_) return;
    if (reasons_ == 0) since_ = rawCounter_();
    reasons_ |= unsigned(why);
}

void PauseAccount::release(PauseReason why) {
    // Without the bit test, a release with nothing held would add a span again.
    if (!rawCounter_ || (reasons_ & unsigned(why)) == 0) return;
    reasons_ &= ~unsigned(why);
    if (reasons_ == 0) total_ += rawCounter_() - since_;
}

std::int64_t PauseAccount::pausedTicks(std::int64_t now) const {
    return total_ + (reasons_ != 0 ? now - since_ : 0);
}

PauseWhile::PauseWhile(PauseReason why) : why_(why) { pauses.hold(why_); }
PauseWhile::~PauseWhile() { pauses.release(why_); }
