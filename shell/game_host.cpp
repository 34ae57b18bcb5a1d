/*
 * Copies held keys, counter frequency and counter into inputRecord, once before initGame and again
 * before each stepFrame.
 */
#include "game_host.h"

#include "world/game.h"

void takeLiveRecord(LiveInput& live, InputRecord& record) {
    record.held = live.keysHeld();
    record.frequency = live.counterFrequency();
    record.counter = live.counter();
}

void LivePlay::beforeInit() { takeLiveRecord(live_, inputRecord); }

bool LivePlay::frame() {
    takeLiveRecord(live_, inputRecord);
    return stepFrame();
}
