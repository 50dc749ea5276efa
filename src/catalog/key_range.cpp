/*
 * Maps a catalog integer type name to its largest value by looking up the bit width of the name,
 * then halving the range unless the type is unsigned.
 */
#include "catalog/key_range.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string>

namespace tablegrowth {

std::optional<std::uint64_t> integerMaximum(std::string_view columnType) {
    std::string type(columnType);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The name ends at the display width or a space: "INT" gives "int", and "mediumint(8) unsigned
    // zerofill" gives "mediumint". Names are compared whole, so "interval" matches none.
    const std::size_t nameEnd = type.find_first_of("( ");
    const std::string name = type.substr(0, nameEnd);
    const bool isUnsigned = type.find(" unsigned") != std::string::npos;
    struct Range {
        std::string_view name;
        int bits;
    };
    // INTEGER is INT, and MIDDLEINT MEDIUMINT, where a server keeps the name given.
    constexpr std::array<Range, 7> ranges{{{"tinyint", 8},
                                           {"smallint", 16},
                                           {"mediumint", 24},
                                           {"middleint", 24},
                                           {"int", 32},
                                           {"integer", 32},
                                           {"bigint", 64}}};
    for (const Range& range : ranges) {
        if (name != range.name) continue;
        // A 64-bit width is handled apart, since shifting 1 left by 64 is undefined.
        if (range.bits == 64)
            return isUnsigned ? std::numeric_limits<std::uint64_t>::max()
                              : std::uint64_t{std::numeric_limits<std::int64_t>::max()};
        // For mediumint, 24 bits give 16777215 unsigned, and one shift right gives 8388607 signed.
        const std::uint64_t all = (std::uint64_t{1} << range.bits) - 1;
        return isUnsigned ? all : all >> 1;
    }
    return std::nullopt;
}

}  // namespace tablegrowth
