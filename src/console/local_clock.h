#pragma once

#include <chrono>
#include <cstdint>

namespace tablegrowth {

/// A moment of the local calendar and clock, as the system's time-zone setting shows it.
struct LocalDateTime {
    int year = 0;    ///< full year, e.g. 2024
    int month = 0;   ///< 1..12
    int day = 0;     ///< 1..31
    int hour = 0;    ///< 0..23
    int minute = 0;  ///< 0..59
    int second = 0;  ///< 0..60
};

/// The current local date and time in the operating system's time zone. No environment
/// variable (TZ among them) changes which zone that is. Cannot fail.
LocalDateTime localNow();

/// The local date and time of the moment `unixSeconds` (seconds since the Unix epoch), in the
/// same zone as localNow(). Cannot fail.
LocalDateTime localTimeOf(std::int64_t unixSeconds);

/// The current local calendar date, as localNow() gives it, as a day (the type day keys are
/// made from). Cannot fail.
std::chrono::sys_days localToday();

}  // namespace tablegrowth
