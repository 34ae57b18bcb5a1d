#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "replay_script.h"
#include "splits.h"
#include "world/vec2.h"

// A ghost: a recording's run, worked out before a race with the world's own
// code, kept as what a race needs of it: the player's box after each frame at
// the world's time then, how and where the run ended, and its splits. The
// world is one global, so the run is played through it before the race, and
// the race starts from the world's reset.
class Ghost {
public:
    enum class End { stopped, completed, died };  // its recording's last frame, Level Complete alive, its death

    // Runs `replay` (read and checked already) through the world from its
    // start, up to the frame that ends the run (as the archive stops there):
    // its death, or its first frame of Level Complete with the player alive.
    // Leaves the world reset. False, with why, for a replay without frames.
    bool workOut(const Replay& replay, std::string& why);

    // What the race draws at the player's world time: the ghost's box of its
    // last frame at or before that time (its start before its first), or, from
    // the time of the frame that ended its run, the mark there; nothing after
    // a recording that stops with the run still going.
    enum class Seen { box, mark, nothing };
    Seen at(double seconds, Rect& box) const;

    End end() const { return end_; }
    const Rect& endBox() const { return boxes_.back(); }
    double endSeconds() const { return times_.back(); }
    long long frames() const { return (long long)times_.size() - 1; }
    const Splits& splits() const { return splits_; }

private:
    std::vector<double> times_;  // the world's time of each state: its start (0), then after each frame
    std::vector<Rect> boxes_;    // the player's box in it
    End end_ = End::stopped;
    Splits splits_;
};

// A ghost from a recording's text, read as kwsim reads a script and worked
// out: false with what kwsim says of it ("line 2: unknown key 'jump'"), or
// that it holds no frame.
bool readGhost(std::string_view text, Ghost& ghost, std::string& message);
