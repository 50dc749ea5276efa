#pragma once

// How the report's forms write their figures, so the terminal and the page read alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/growth/growth.h"

namespace tablegrowth {

/// `number` with a comma between groups of three digits: "1,234,567", "-1,200".
std::string groupedNumber(std::int64_t number);

/// `number` for where space is short: as groupedNumber below a million, else three
/// significant digits and a unit: "2.99 M", "12.3 M", "123 G", "-1.50 M".
std::string compactNumber(std::int64_t number);

/// A size in bytes for where space is short: "512 B", "8.00 KiB", "12.3 MiB", "1.50 GiB",
/// three significant digits in binary units.
std::string byteSize(std::int64_t bytes);

/// `number` as groupedNumber, with "+" in front of a positive one.
std::string signedNumber(std::int64_t number);

/// `value` with one decimal, its sign and thousands grouped: "+1,234.5", "-0.5", "0.0".
std::string signedDecimal(double value);

/// A count of rows as the report says it: "1 row", "1,234 rows".
std::string rowsText(std::int64_t rows);

/// A count of tables as the report says it: "1 table", "7 tables".
std::string tablesText(std::size_t tables);

/// `names` as a list for people: as visibleText shows them, up to three, then how many more
/// ("a and b", "a, b and c", "a, b, c and 2 more"); empty for none.
std::string namedFew(const std::vector<std::string>& names);

/// What an incomplete census day lacked: "1 of 7 tables not recorded: old_log", the names as
/// namedFew gives them.
std::string incompleteText(const IncompleteDay& day);

/// A percentage as the report shows it, "+11.1%"; empty when there is none.
std::string percentText(const std::optional<double>& percent);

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

/// The mark of a table in a window that ends on `lastDay`: "new", "dropped after 12-02", "not
/// recorded since 12-03" (the year shown where it is not lastDay's), "shrinking" or empty.
std::string markOf(const TableGrowth& table, Day lastDay);

/// Where a key's used share is shown outside the metrics: from half its range on.
inline constexpr double kKeyShareShown = 0.5;

/// What the report says of a table's limits in a window that ends on `lastDay`, one note
/// each, where there is something to say: the day its rows pass what a growth record holds
/// (within kForecastDays), its key's used share (from kKeyShareShown on, or where it runs out
/// within kForecastDays) and the day its key runs out at its growth. Names as visibleText
/// shows them.
std::vector<std::string> capacityNotes(const TableGrowth& table, Day lastDay);

/// The capacity notes of every table of `summary`, datastat's last: warnings, shown whatever
/// the top.
std::vector<std::string> capacityNotes(const GrowthSummary& summary);

/// The share of its keys `key` has used, as the report shows it: "93.1%".
std::string keyShareText(const AutoIncrementKey& key);

}  // namespace tablegrowth
