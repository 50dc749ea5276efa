#pragma once

// The table `datastat`, kept in the counted schema itself: one growth record per table and
// run, and the tool's only memory between runs.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "mysql/database.h"
#include "statistics/yesterday_counts.h"

namespace tablegrowth {

/// Creates `datastat` in the handle's schema unless a table of that name exists. The outcome
/// is ignored on purpose: a login that may not create tables still works where the table
/// exists, and where it does not, loading yesterday's counts reports it.
void ensureGrowthTable(Database& database);

/// Reads the counts recorded under `yesterdayKey` (a later record for a name replaces an
/// earlier one) and prints them as one line on standard output: "map[a:1 b:2]", names in
/// byte order, "map[]" when there are none. Fails when the query or a row fails; nothing is
/// printed then.
std::expected<YesterdayCounts, Error> loadYesterdayCounts(Database& database,
                                                          const std::string& yesterdayKey);

/// The line loadYesterdayCounts prints, line end included.
std::string countsLine(const YesterdayCounts& counts);

/// What a growth record holds for one counted table.
struct GrowthRecord {
    std::string schema;
    std::string name;
    std::string comment;
    std::int64_t count = 0;
};

/// Inserts the record of one table under `todayKey`, with its growth: the count minus
/// yesterday's count for the name (0 when there is none).
std::expected<void, Error> recordTable(Database& database, const GrowthRecord& record,
                                       const YesterdayCounts& yesterday,
                                       const std::string& todayKey);

/// `count` minus `yesterdayCount`, or the nearest signed 64-bit value where the difference does
/// not fit in one.
std::int64_t growthSince(std::int64_t count, std::int64_t yesterdayCount);

/// A table comment as `_comment` can hold it: its first 64 characters (never half of one),
/// with every character outside the Basic Multilingual Plane, which the table's character
/// set cannot store, replaced by "?". Bytes that are not UTF-8 count as one "?" each.
std::string storableComment(std::string_view comment);

}  // namespace tablegrowth
