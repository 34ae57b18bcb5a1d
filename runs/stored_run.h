#pragma once

#include <string>

#include "names.h"
#include "store.h"
#include "verify.h"

// A verified run as the archive keeps it: made from the verifier's verdict
// and the request's name and key, in this one place.
// `key`: the one the client sent (empty: none); `freshKey`: the one a new
// name gets; `moderated`: the archive has a moderator.
Submission storedRun(const Verdict& verdict, const NameCheck& name, const std::string& key,
                     const std::string& freshKey, bool moderated);

// The time now as the archive keeps it: "2027-01-02T21:30:00Z".
std::string utcNow();
