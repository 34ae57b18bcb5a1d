/*
 * Runs the frames of a replay as they come due on a clock.
 */
#include "replay_pacer.h"

#include <cmath>

double ReplayPacer::dueTime(long long ahead) const {
    const std::int64_t ticks = cursor_.ticksAfter(ahead + 1);
    return ticks < 0 ? INFINITY : double(ticks) / double(replay_->frequency);
}

bool ReplayPacer::catchUp(double elapsed, const std::function<void(const ReplayStep& step, bool drawn)>& runFrame) {
    bool ran = false;
    // Past the end dueTime is infinite, so a finite elapsed time ends the loop there.
    while (dueTime(0) <= elapsed) {
        const bool last = !(dueTime(1) <= elapsed);
        runFrame(cursor_.next(), last);
        ran = true;
    }
    return ran;
}
