#include "census/census_days.h"

namespace tablegrowth {

std::string TodayYYMMDD(Day today) {
    return dayKeyOf(today);
}

// Only the date is stepped back: the day keys carry no time of day, so a clock change on
// either day cannot move the result.
std::string YesterdayYYMMDD(Day today) {
    return dayKeyOf(today - std::chrono::days(1));
}

}  // namespace tablegrowth
