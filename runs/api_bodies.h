#pragma once

#include <cstdint>
#include <string>

#include "http_server.h"
#include "store.h"
#include "verify.h"

// What the API answers of runs: the board's page, a run, a moderator's
// word, and a submission's outcome, as JSON (see answers.h for the rest).

HttpResponse boardAnswer(const BoardQuery& query, const BoardPage& page, const std::vector<BoardEntry>* pending);
HttpResponse runAnswer(const RunInfo& info);
// The recording as its file, named for the run.
HttpResponse recordingAnswer(std::int64_t id, const std::string& recording);
// A moderator's approval or rejection, done or not.
HttpResponse moderatedAnswer(std::int64_t id, bool approve, const std::string& reason, const Moderated& m);

// A verified run that does not keep the main board's rule, sent to the main
// board: the player's words, and the open board as the way on.
HttpResponse mainBoardRefused(const Verdict& verdict);

// What the answer to a stored run says of it.
struct AcceptedRun {
    std::string name;
    bool mainBoard = false, flagged = false;
    double seconds = 0;
    std::string freshKey;  // a new name's key, given once
};
HttpResponse storedAnswer(const Submitted& stored, const AcceptedRun& run);
