#pragma once

#include <string>

namespace tablegrowth {

/// A date of the proleptic Gregorian calendar.
struct CivilDate {
    int year = 0;
    int month = 0;  ///< 1..12
    int day = 0;    ///< 1..31
};

/// The day key of `date`: six digits, year modulo 100, month and day, each zero-padded.
/// 24 June 2024 gives "240624", 5 January 2009 gives "090105".
std::string dayKeyOf(CivilDate date);

/// The calendar day before `date`: day 0 of a month is the last day of the month before,
/// month 0 of a year is December of the year before.
CivilDate dayBefore(CivilDate date);

/// The day key of the current local date. Reads the clock when called; cannot fail.
std::string TodayYYMMDD();

/// The day key of the local date one calendar day before the current one. Reads the clock
/// when called, separately from TodayYYMMDD; cannot fail.
std::string YesterdayYYMMDD();

}  // namespace tablegrowth
