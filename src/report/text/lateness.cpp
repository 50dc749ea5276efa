#include "report/text/lateness.h"

#include "report/text/dates.h"

namespace tablegrowth {

std::optional<std::string> lateCensusNote(const Freshness& freshness) {
    if (!freshness.late) return std::nullopt;
    const std::int64_t hours = freshness.age / 3600;
    return "no census since " + minuteText(freshness.newestLocal) + ", " + std::to_string(hours) +
           (hours == 1 ? " hour ago" : " hours ago");
}

}  // namespace tablegrowth
