#pragma once

// Whether the census is late: the first thing the report says when it is.

#include <cstdint>
#include <optional>
#include <string>

#include "console/local_clock.h"

namespace tablegrowth {

/// How old the newest record may be before the census counts as late, unless --max-age says
/// otherwise: a day and a half, so that a daily census a few hours late is not.
inline constexpr std::int64_t kDefaultMaxAgeHours = 36;

/// The note of a late census, when the newest record (stored at local time `newest`, `age`
/// seconds ago) is older than `maxAgeHours`: "no census since 2026-11-25 00:30, 31 hours ago"
/// ("1 hour ago" for one). Nullopt when it is not.
std::optional<std::string> lateCensusNote(const LocalDateTime& newest, std::int64_t age,
                                          std::int64_t maxAgeHours);

}  // namespace tablegrowth
