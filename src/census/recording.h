#pragma once

// The census's steps on the records: yesterday's counts, loaded and printed, and the record of
// each counted table with its growth (datastat/growth_table.h holds the table itself).

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "census/census_store.h"
#include "common/error.h"
#include "console/visible_text.h"
#include "datastat/day_counts.h"
#include "datastat/day_key.h"
#include "datastat/growth_table.h"

namespace tablegrowth {

/// Where the census's console lines go.
using PrintLine = std::function<void(std::string_view)>;

/// Reads the counts recorded under `yesterdayKey` (a later record for a name replaces an
/// earlier one) and prints them as one line through `print`: "map[a:1 b:2]", names in
/// byte order, "map[]" when there are none, each name in `form`. Fails when the query or a row
/// fails; nothing is printed then.
[[nodiscard]] std::expected<DayCounts, Error> loadYesterdayCounts(CensusStore& store,
                                                                  const std::string& yesterdayKey,
                                                                  NameForm form,
                                                                  const PrintLine& print);

/// The line loadYesterdayCounts prints, line end included.
std::string countsLine(const DayCounts& counts, NameForm form = NameForm::Stored);

/// The record of one counted table under the key of `today`, with its growth: the count minus
/// yesterday's count for the name (0 when there is none).
GrowthRecord recordOf(const CountedTable& table, const DayCounts& yesterday, Day today);

/// `count` minus `yesterdayCount`, or the nearest signed 64-bit value where the difference does
/// not fit in one.
std::int64_t growthSince(std::int64_t count, std::int64_t yesterdayCount);

}  // namespace tablegrowth
