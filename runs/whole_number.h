#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A whole number that is all of `text` (digits, a leading '-' at most: no
// spaces, '+' or anything after), within [minimum, maximum]; nullopt otherwise.
// Every number the archive reads (paths, queries, options, its verifiers'
// answers) reads through it.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum);
