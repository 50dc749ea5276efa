#pragma once

// Numbers as the report writes them, so the terminal, the page and the check read alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablegrowth {

/// `digits` (a sign in front of them, if any, is kept) with a comma between groups of three:
/// for numbers of any type, "18,446,744,073,709,551,615".
std::string groupedDigits(std::string_view digits);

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

/// A percentage as the report shows it, "+11.1%"; empty when there is none.
std::string percentText(const std::optional<double>& percent);

}  // namespace tablegrowth
