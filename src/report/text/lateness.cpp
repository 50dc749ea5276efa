#include "report/text/lateness.h"

#include "report/text/dates.h"

namespace tablegrowth {

std::optional<std::string> lateCensusNote(const Freshness& freshness) {
    if (!freshness.late) return std::nullopt;
    const std::int64_t hours = freshness.age / 3600;
    // Past two days, in whole days: "978 hours" is read as a number, "40 days" as a time.
    const std::string ago = hours > 48 ? std::to_string(freshness.age / 86400) + " days ago"
                            : hours == 1 ? "1 hour ago"
                                         : std::to_string(hours) + " hours ago";
    return "no census since " + minuteText(freshness.newestLocal) + ", " + ago;
}

}  // namespace tablegrowth
