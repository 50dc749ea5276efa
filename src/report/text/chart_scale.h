#pragma once

// How a chart of daily counts is scaled: the page's lines and the terminal's sparklines.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tablegrowth {

/// The lowest and the highest of the values a chart shows.
struct ValueRange {
    std::int64_t low = 0;
    std::int64_t high = 0;

    /// Where `value` lies between low (0) and high (1), computed without overflow however far
    /// apart the two are; nullopt when they are one value.
    std::optional<long double> shareOf(std::int64_t value) const;
};

/// The range of the values that are there; nullopt when none is.
std::optional<ValueRange> valueRange(const std::vector<std::optional<std::int64_t>>& values);

/// The daily counts as a line of block characters, lowest to highest; a blank where a day
/// has no count.
std::string sparkline(const std::vector<std::optional<std::int64_t>>& daily);

}  // namespace tablegrowth
