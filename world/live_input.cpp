/*
 * Refreshes a record in place from the live readings; counterReads keeps its value.
 */
#include "live_input.h"

void takeLiveRecord(LiveInput& live, InputRecord& record) {
    record.held = live.keysHeld();
    record.frequency = live.counterFrequency();
    record.counter = live.counter();
}
