#pragma once

// How near a table is to a limit, and on which day its measured growth takes it there: the
// most rows a growth record can hold, and the last value of its auto-increment key.

#include <cstdint>
#include <optional>

#include "catalog/catalog_table.h"
#include "datastat/day_key.h"
#include "report/history/history.h"

namespace tablegrowth {

/// How far ahead the report shows a forecast, in days.
inline constexpr int kForecastDays = 365;

/// The keys a key has used: the values below its next one.
[[nodiscard]] std::uint64_t keysUsed(const AutoIncrementKey& key);

/// The share of its keys a key has used, 0 to 1: the values below the next one.
[[nodiscard]] double keyShareUsed(const AutoIncrementKey& key);

/// The day a value of `now` on `from` reaches `limit`, growing by `perDay` a day; nullopt
/// where it does not grow, is at the limit already, or would take more than a century.
[[nodiscard]] std::optional<Day> dayReaching(long double now, long double limit, double perDay,
                                             Day from);

/// Whether the table's count never fell from one record to the next, its record before the
/// window included: its rows added are then its keys used, as near as a count tells.
[[nodiscard]] bool neverShrank(const TableHistory& table);

}  // namespace tablegrowth
