#pragma once

// Whether the census is late: judged once, for every form and for the exit status.

#include <cstdint>

#include "console/local_clock.h"

namespace tablegrowth {

/// How old the newest record may be before the census counts as late, unless --max-age says
/// otherwise: a day and a half, so that a daily census a few hours late is not.
inline constexpr std::int64_t kDefaultMaxAgeHours = 36;

/// How fresh the newest record is when the report runs.
struct Freshness {
    std::int64_t newestRecordAt = 0;  ///< `_time` of the newest record, Unix seconds; 0: none
    LocalDateTime newestLocal{};      ///< the same moment on the local clock
    std::int64_t age = 0;             ///< seconds from it to the report, at least 0
    std::int64_t maxAgeHours = kDefaultMaxAgeHours;
    bool late = false;  ///< there is a record, and it is older than maxAgeHours
};

/// The freshness at `now` (Unix seconds) of a newest record stored at `newestRecordAt` (0:
/// none), late past `maxAgeHours`: exactly that age is not late yet.
Freshness freshnessOf(std::int64_t newestRecordAt, std::int64_t now, std::int64_t maxAgeHours);

}  // namespace tablegrowth
