/*
 * Feeds live input to the world, for initGame and each frame.
 */
#include "live_play.h"

#include "world/game.h"

void LivePlay::beforeInit() { takeLiveRecord(live_, inputRecord); }

bool LivePlay::frame() {
    takeLiveRecord(live_, inputRecord);
    return stepFrame();
}
