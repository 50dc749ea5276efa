/*
 * Builds today's local date from the year, month and day of localNow(), as a sys_days value at
 * midnight.
 */
#include "console/local_clock.h"

namespace tablegrowth {

std::chrono::sys_days localToday() {
    const LocalDateTime now = localNow();
    return std::chrono::sys_days(std::chrono::year(now.year) /
                                 static_cast<unsigned>(now.month) /
                                 static_cast<unsigned>(now.day));
}

}  // namespace tablegrowth
