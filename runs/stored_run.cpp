/*
 * Turns a finished verdict, a checked name and the two keys into the record to be stored, stamped
 * with the current UTC second.
 */
#include "stored_run.h"

#include <ctime>

#include "keys.h"

Submission storedRun(const Verdict& verdict, const NameCheck& name, const std::string& key,
                     const std::string& freshKey, bool moderated) {
    Submission s;
    NewRun& run = s.run;
    run.name = name.name;
    run.skeleton = name.skeleton;
    run.mainBoard = verdict.mainBoard;
    run.ticks = verdict.ticks;
    run.frequency = verdict.frequency;
    run.timeNs = verdict.timeNs;
    run.frames = verdict.frames;
    run.completionFrame = verdict.completionFrame;
    run.worldHash = verdict.hash;
    run.submittedAt = utcNow();
    run.finalLine = verdict.finalLine;
    run.recording = verdict.recording;
    run.report = verdict.report;
    run.flagged = verdict.flagged;
    run.moderated = moderated;
    // No key sent gives an empty hash here, not the hash of an empty text.
    s.keyHash = key.empty() ? "" : keyHash(key);
    s.newKeyHash = keyHash(freshKey);
    return s;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // Writes into the local `parts`; gmtime's shared buffer could be overwritten by another
    // thread.
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
