#pragma once

#include <string>

#include "rate_limit.h"
#include "store.h"
#include "worker.h"

namespace httplib {
class Server;
}

// The API: what a run is, how it is verified and what is refused. The HTTP
// library does the protocol; the world's verification and the database each
// run on a thread of their own.
class Archive {
public:
    struct Options {
        std::string adminTokenHash;  // empty: removal is off
        bool trustProxy = false;     // take X-Real-IP from a proxy on this machine
    };
    // `writes` takes the runs; `reads` (its own connection, and thread) serves
    // the board and the runs, so that readers do not wait behind commits.
    Archive(Store& writes, Store& reads, Options options);
    void install(httplib::Server& server);

private:
    Store& store_;
    Store& reads_;
    Options options_;
    RateLimit rate_;
    Worker verifier_;
    Worker database_;
    Worker reader_;
};
