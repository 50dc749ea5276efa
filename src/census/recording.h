#pragma once

// The census's three steps on `datastat` (datastat/growth_table.h holds the table itself):
// load and print yesterday's counts, and record each counted table with its growth.

#include <cstdint>
#include <expected>
#include <string>

#include "common/error.h"
#include "console/visible_text.h"
#include "datastat/day_counts.h"
#include "datastat/day_key.h"
#include "mysql/database.h"

namespace tablegrowth {

/// Reads the counts recorded under `yesterdayKey` (a later record for a name replaces an
/// earlier one) and prints them as one line on standard output: "map[a:1 b:2]", names in
/// byte order, "map[]" when there are none, each name in `form`. Fails when the query or a row
/// fails; nothing is printed then.
[[nodiscard]] std::expected<DayCounts, Error> loadYesterdayCounts(
    Database& database, const std::string& yesterdayKey, NameForm form = NameForm::Stored);

/// The line loadYesterdayCounts prints, line end included.
std::string countsLine(const DayCounts& counts, NameForm form = NameForm::Stored);

/// One table as the census lists and counts it.
struct CountedTable {
    std::string name{};
    std::string comment{};
    std::string schema{};
    std::int64_t count = 0;
};

/// Inserts the record of one table under the key of `today`, with its growth: the count minus
/// yesterday's count for the name (0 when there is none).
[[nodiscard]] std::expected<void, Error> recordTable(Database& database, const CountedTable& table,
                                                     const DayCounts& yesterday, Day today);

/// `count` minus `yesterdayCount`, or the nearest signed 64-bit value where the difference does
/// not fit in one.
std::int64_t growthSince(std::int64_t count, std::int64_t yesterdayCount);

}  // namespace tablegrowth
