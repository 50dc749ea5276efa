#include "statistics/day_key.h"

#include "console/local_clock.h"
#include "datastat/day_key.h"

namespace tablegrowth {

namespace {

Day localToday() {
    const LocalDateTime now = localNow();
    return dayOf(now.year, now.month, now.day);
}

}  // namespace

std::string TodayYYMMDD() {
    return dayKeyOf(localToday());
}

// Only the date is stepped back: the day keys carry no time of day, so a clock change on
// either day cannot move the result.
std::string YesterdayYYMMDD() {
    return dayKeyOf(localToday() - std::chrono::days(1));
}

}  // namespace tablegrowth
