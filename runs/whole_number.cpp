/*
 * Parses with std::from_chars, then refuses a partial or out-of-range reading.
 */
#include "whole_number.h"

#include <charconv>

std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum) {
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" yields 12 with ptr at the 'a', so it is refused.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}
