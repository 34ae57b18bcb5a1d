#pragma once

#include <string>
#include <utility>
#include <vector>

// One line of kwsim's JSON as (path, value text) pairs, in order:
// "player.x" = "-4.75", "bullets[3].vy" = "0"; the end of a list shows as
// "bullets.length" with an empty value. kwsim writes no escapes and no white
// space, which keeps this small; it is no general JSON reader.
using Fields = std::vector<std::pair<std::string, std::string>>;

Fields flattenJson(const std::string& line);
