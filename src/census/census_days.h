#pragma once

// The census's two day keys, read from the local clock (the codec is datastat/day_key.h).

#include <string>

#include "datastat/day_key.h"

namespace tablegrowth {

/// The day key of the current local date ("240624"). Reads the clock when called; cannot fail.
std::string TodayYYMMDD();

/// The day key of the local date one calendar day before the current one. Reads the clock
/// when called, separately from TodayYYMMDD; cannot fail.
std::string YesterdayYYMMDD();

/// The day key of the calendar day before `today`: what YesterdayYYMMDD gives on `today`.
std::string yesterdayKeyOf(Day today);

}  // namespace tablegrowth
