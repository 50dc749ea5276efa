#pragma once

// Arithmetic on row counts that cannot overflow: counts come from the server, and a table
// made by hand may hold any 64-bit value.

#include <cstdint>
#include <limits>

namespace tablegrowth {

/// a - b, or the nearest 64-bit value where the difference does not fit.
inline std::int64_t saturatedDifference(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

/// a + b, or the nearest 64-bit value where the sum does not fit.
inline std::int64_t saturatedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return a > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

}  // namespace tablegrowth
