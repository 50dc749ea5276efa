#include "report/history/history_query.h"

#include "catalog/base_tables.h"
#include "datastat/growth_table.h"

namespace tablegrowth {

std::expected<StoredHistory, Error> loadHistory(Database& database, const std::string& schema,
                                                Day firstDay, Day lastDay, std::int64_t now) {
    StoredHistory stored;
    // First, so that records of names that are no table (made by hand by the million) cost
    // next to nothing.
    auto tablesNow = currentBaseTables(database, schema);
    if (!tablesNow) return std::unexpected(tablesNow.error());
    const std::int64_t latest = now + kClockSlackSeconds;
    HistoryBuilder builder(schema, firstDay, lastDay,
                           {.tablesNow = *tablesNow ? &**tablesNow : nullptr,
                            .storedNoLaterThan = latest});
    const auto take = [&](GrowthRecord&& record) { builder.add(record); };
    auto read = readRecords(database, firstDay, lastDay, take);
    if (read && builder.needsRecordsBefore()) {
        // Where a window starts without a table's record, its count is its last record before.
        read = readLastRecordsBefore(database, schema, firstDay, take);
    }
    if (!read) {
        if (!isMissingTable(read.error())) return std::unexpected(read.error());
        stored.tableExists = false;
    }
    stored.history = builder.finish();
    if (stored.tableExists && stored.history.newestRecordAt == 0) {
        // A census that stopped long ago still says when it last ran.
        auto newest = readNewestRecordTime(database, schema, latest);
        if (!newest) return std::unexpected(newest.error());
        stored.history.newestRecordAt = *newest;
    }
    stored.history.tablesNow = std::move(*tablesNow);
    return stored;
}

}  // namespace tablegrowth
