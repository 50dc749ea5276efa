/*
 * Scales daily counts for charts. valueRange finds the lowest and highest counts present, and
 * shareOf places one count between them on a scale from 0 to 1. sparkline maps those shares onto
 * eight block characters, with a blank for a day without a count.
 */
#include "report/text/chart_scale.h"

#include <algorithm>

namespace tablegrowth {

std::optional<long double> ValueRange::shareOf(std::int64_t value) const {
    // In long double: the range of two 64-bit counts may not fit in 64 bits.
    const long double range = static_cast<long double>(high) - static_cast<long double>(low);
    // A range of one value has no scale; the caller picks its own level, and sparkline uses its
    // lowest block.
    if (range == 0) return std::nullopt;
    return (static_cast<long double>(value) - static_cast<long double>(low)) / range;
}

std::optional<ValueRange> valueRange(const std::vector<std::optional<std::int64_t>>& values) {
    std::optional<ValueRange> range;
    for (const auto& value : values) {
        if (!value) continue;
        // The first present value opens the range; a missing value never widens it.
        if (!range) range = ValueRange{*value, *value};
        range->low = std::min(range->low, *value);
        range->high = std::max(range->high, *value);
    }
    return range;
}

std::string sparkline(const std::vector<std::optional<std::int64_t>>& daily) {
    static const char* const kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
    const std::optional<ValueRange> range = valueRange(daily);
    std::string line;
    for (const auto& count : daily) {
        if (!count) {
            line += ' ';
            continue;
        }
        const std::optional<long double> share = range->shareOf(*count);
        // Rounds share × 7: a share of 0.5 gives 3.5 + 0.5, which is level 4.
        const int level = share ? static_cast<int>(*share * 7.0L + 0.5L) : 0;
        line += kBlocks[std::clamp(level, 0, 7)];
    }
    return line;
}

}  // namespace tablegrowth
