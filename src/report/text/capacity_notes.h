#pragma once

// What the report says of a table's limits: the most rows a record holds, its key's range.

#include <string>
#include <vector>

#include "catalog/catalog_table.h"
#include "datastat/day_key.h"
#include "report/growth/growth.h"

namespace tablegrowth {

/// Where a key's used share is shown outside the metrics: from half its range on.
inline constexpr double kKeyShareShown = 0.5;

/// What the report says of a table's limits in a window that ends on `lastDay`, one note
/// each, where there is something to say: the day its rows pass what a growth record holds
/// (within kForecastDays), its key's used share (from kKeyShareShown on, or where it runs out
/// within kForecastDays) and the day its key runs out at its growth. Names as visibleText
/// shows them.
std::vector<std::string> capacityNotes(const TableGrowth& table, Day lastDay);

/// The capacity notes of every table of `summary`, datastat's last: warnings, shown whatever
/// the top.
std::vector<std::string> capacityNotes(const GrowthSummary& summary);

/// The share of its keys `key` has used, as the report shows it: "93.1%"; never rounded up to
/// 100% while keys are left ("99.995%").
std::string keyShareText(const AutoIncrementKey& key);

/// How many keys are left, where fewer than a thousandth of its range is: "100,753 left";
/// empty otherwise.
std::string keysLeftText(const AutoIncrementKey& key);

}  // namespace tablegrowth
