#pragma once

// The census's two day keys, both of one day (the codec is datastat/day_key.h).

#include <string>

#include "datastat/day_key.h"

namespace tablegrowth {

/// The day key of `today` ("240624"), the local date the census runs on.
std::string TodayYYMMDD(Day today);

/// The day key of the calendar day before `today` ("240623").
std::string YesterdayYYMMDD(Day today);

}  // namespace tablegrowth
