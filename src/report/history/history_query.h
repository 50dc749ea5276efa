#pragma once

#include <expected>

#include "common/error.h"
#include "mysql/database.h"
#include "report/history/history.h"

namespace tablegrowth {

/// What the report found in `datastat`.
struct StoredHistory {
    bool tableExists = true;  ///< false when the schema has no `datastat` yet
    History history;
};

/// Reads the growth records of `schema` filed under `firstDay` to `lastDay`, and, where a table
/// has none on `firstDay`, each table's last record before it, in one pass over each result
/// (streamed, never all in memory); where the window holds no record, the time of the
/// schema's newest one; and the schema's base tables now, where the login sees them all
/// (History::tablesNow). Only reads: one to three SELECTs on `datastat`, two on the catalog.
/// Records of other schemas are counted and left out. A schema without `datastat` is not a
/// failure; every other database failure is.
/// The catalog is read first: where it tells the tables, names that are none of them are
/// kept only within HistoryLimits::mostGoneNames. The time of a record stored after `now`
/// (Unix seconds) and a few minutes more is never the newest (History::futureRecords).
[[nodiscard]] std::expected<StoredHistory, Error> loadHistory(Database& database,
                                                              const std::string& schema,
                                                              Day firstDay, Day lastDay,
                                                              std::int64_t now);

/// How far past the report's own clock a record's `_time` may be and still be a census's:
/// the clocks of the report's and the server's machines may differ by that much.
inline constexpr std::int64_t kClockSlackSeconds = 600;

}  // namespace tablegrowth
