#include "report/text/lateness.h"

#include "report/text/dates.h"

namespace tablegrowth {

std::optional<std::string> lateCensusNote(const LocalDateTime& newest, std::int64_t age,
                                          std::int64_t maxAgeHours) {
    if (age <= maxAgeHours * 3600) return std::nullopt;
    const std::int64_t hours = age / 3600;
    return "no census since " + minuteText(newest) + ", " + std::to_string(hours) +
           (hours == 1 ? " hour ago" : " hours ago");
}

}  // namespace tablegrowth
