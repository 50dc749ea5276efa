#pragma once

// The day key under which every growth record is filed: six digits, year modulo 100, month
// and day of the local calendar date ("240624" for 24 June 2024, "090105" for 5 January 2009).
// `_intday` keeps it as the number its digits spell (90105). The census writes keys and the
// report reads them back; this is the one codec both use.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tablegrowth {

/// A calendar day.
using Day = std::chrono::sys_days;

/// The day key of `day`: "yyMMdd", each part zero-padded.
std::string dayKeyOf(Day day);

/// The number `_intday` holds for `day`'s key: 90105 for "090105".
std::int64_t dayKeyNumber(Day day);

/// The day a key names, read as the number `_intday` holds (90105) or as its six digits
/// ("090105"); the year is 20yy, as keys name no other century. Nullopt for a key that names
/// no day (month 13, 30 February, a negative number, more than six digits, not a number).
std::optional<Day> dayOfKey(std::int64_t key);
std::optional<Day> dayOfKey(std::string_view key);

/// The day of a local date (year, month 1..12, day 1..31).
Day dayOf(int year, int month, int day);

}  // namespace tablegrowth
