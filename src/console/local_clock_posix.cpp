#include "console/local_clock.h"

#include <cstdlib>
#include <ctime>

namespace tablegrowth {

namespace {

// The C library takes the zone from TZ when it is set. The tool answers to the system's
// setting alone, so TZ is pointed at the system's zone file once, before the first
// conversion; a machine without that file gets UTC, as it would with TZ unset.
void useSystemTimeZone() {
    static const bool done = [] {
        setenv("TZ", ":/etc/localtime", 1);
        tzset();
        return true;
    }();
    (void)done;
}

}  // namespace

LocalDateTime localTimeOf(std::int64_t unixSeconds) {
    useSystemTimeZone();
    const auto moment = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    localtime_r(&moment, &parts);
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

LocalDateTime localNow() {
    return localTimeOf(std::time(nullptr));
}

}  // namespace tablegrowth
