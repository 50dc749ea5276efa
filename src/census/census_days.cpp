#include "census/census_days.h"

#include "console/local_clock.h"

namespace tablegrowth {

std::string TodayYYMMDD() {
    return dayKeyOf(localToday());
}

std::string YesterdayYYMMDD() {
    return yesterdayKeyOf(localToday());
}

// Only the date is stepped back: the day keys carry no time of day, so a clock change on
// either day cannot move the result.
std::string yesterdayKeyOf(Day today) {
    return dayKeyOf(today - std::chrono::days(1));
}

}  // namespace tablegrowth
