#include "report/text/lateness.h"

#include <cstdio>

namespace tablegrowth {

std::string minuteText(const LocalDateTime& at) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", at.year, at.month, at.day,
                  at.hour, at.minute);
    return text;
}

std::optional<std::string> lateCensusNote(const LocalDateTime& newest, std::int64_t age,
                                          std::int64_t maxAgeHours) {
    if (age <= maxAgeHours * 3600) return std::nullopt;
    const std::int64_t hours = age / 3600;
    return "no census since " + minuteText(newest) + ", " + std::to_string(hours) +
           (hours == 1 ? " hour ago" : " hours ago");
}

}  // namespace tablegrowth
