/*
 * Builds a late-census warning naming the newest census's local time to the minute, or nothing
 * while age, in seconds, is at most maxAgeHours hours; hours are truncated, so 7199 seconds reads
 * "1 hour ago".
 */
#include "report/lateness.h"

#include <cstdio>

namespace tablegrowth {

std::optional<std::string> lateCensusNote(const LocalDateTime& newest, std::int64_t age,
                                          std::int64_t maxAgeHours) {
    if (age <= maxAgeHours * 3600) return std::nullopt;
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", newest.year, newest.month,
                  newest.day, newest.hour, newest.minute);
    const std::int64_t hours = age / 3600;
    return "no census since " + std::string(when) + ", " + std::to_string(hours) +
           (hours == 1 ? " hour ago" : " hours ago");
}

}  // namespace tablegrowth
