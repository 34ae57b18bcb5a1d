/*
 * Answers the world's key and counter questions from inputRecord. Reading the counter counts the
 * read but does not advance the time.
 */
#include "input_record.h"

#include "platform.h"

InputRecord inputRecord;

bool keyHeld(int virtualKey) { return virtualKey >= 0 && virtualKey < 256 && inputRecord.held[std::size_t(virtualKey)]; }

bool queryCounterFrequency(std::int64_t& ticksPerSecond) {
    if (inputRecord.frequency <= 0) return false;
    ticksPerSecond = inputRecord.frequency;
    return true;
}

std::int64_t queryCounter() {
    ++inputRecord.counterReads;
    return inputRecord.counter;
}
