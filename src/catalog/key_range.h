#pragma once

// The range of an integer column, as the catalog names its type: how far an auto-increment
// key can count.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tablegrowth {

/// The largest value a column of `columnType` holds, as COLUMNS.COLUMN_TYPE names it
/// ("int(11)", "bigint(20) unsigned", "tinyint unsigned zerofill", "INT"); nullopt for a type
/// that is not an integer (an auto-increment FLOAT or DOUBLE counts in steps no key uses).
[[nodiscard]] std::optional<std::uint64_t> integerMaximum(std::string_view columnType);

}  // namespace tablegrowth
