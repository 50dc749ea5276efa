#pragma once

// How the report's forms write their figures, so the terminal and the page read alike.

#include <cstdint>
#include <optional>
#include <string>

#include "report/growth.h"

namespace tablegrowth {

/// `number` with a comma between groups of three digits: "1,234,567", "-1,200".
std::string groupedNumber(std::int64_t number);

/// `number` as groupedNumber, with "+" in front of a positive one.
std::string signedNumber(std::int64_t number);

/// `value` with one decimal, its sign and thousands grouped: "+1,234.5", "-0.5", "0.0".
std::string signedDecimal(double value);

/// A percentage as the report shows it, "+11.1%"; empty when there is none.
std::string percentText(const std::optional<double>& percent);

/// The mark of a table in a window that ends on `lastDay`: "new", "not recorded since 12-03"
/// (the year shown where it is not lastDay's), "shrinking" or empty.
std::string markOf(const TableGrowth& table, Day lastDay);

}  // namespace tablegrowth
