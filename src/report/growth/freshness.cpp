/*
 * Judges at a given moment how old the newest record is, in seconds, against a limit given in
 * hours.
 */
#include "report/growth/freshness.h"

#include <algorithm>

namespace tablegrowth {

Freshness freshnessOf(std::int64_t newestRecordAt, std::int64_t now, std::int64_t maxAgeHours) {
    Freshness freshness;
    freshness.newestRecordAt = newestRecordAt;
    freshness.maxAgeHours = maxAgeHours;
    if (newestRecordAt <= 0) return freshness;
    freshness.newestLocal = localTimeOf(newestRecordAt);
    freshness.age = std::max<std::int64_t>(0, now - newestRecordAt);
    // With 36 hours the limit is 129600 seconds; an age of exactly that is not late yet.
    freshness.late = freshness.age > maxAgeHours * 3600;
    return freshness;
}

}  // namespace tablegrowth
