#pragma once

// What the report says first when the census is late.

#include <optional>
#include <string>

#include "report/growth/freshness.h"

namespace tablegrowth {

/// The note of a late census: "no census since 2026-11-25 00:30, 31 hours ago" ("1 hour
/// ago" for one), the newest record's local time and its age in whole hours, past 48 hours in
/// whole days ("40 days ago"). Nullopt when it is not late.
std::optional<std::string> lateCensusNote(const Freshness& freshness);

}  // namespace tablegrowth
