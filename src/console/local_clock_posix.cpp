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

LocalDateTime localNow() {
    useSystemTimeZone();
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace tablegrowth
