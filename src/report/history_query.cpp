/*
 * Streams every record of the window into a HistoryBuilder; a missing `datastat` only clears
 * tableExists and still returns the builder's history, while any other read error is returned in
 * its place.
 */
#include "report/history_query.h"

#include "datastat/growth_table.h"

namespace tablegrowth {

std::expected<StoredHistory, Error> loadHistory(Database& database, Day firstDay, Day lastDay) {
    StoredHistory stored;
    HistoryBuilder builder(firstDay, lastDay);
    auto read = readRecords(database, firstDay, lastDay,
                            [&](GrowthRecord&& record) { builder.add(record); });
    if (!read) {
        if (!isMissingTable(read.error())) return std::unexpected(read.error());
        stored.tableExists = false;
    }
    stored.history = builder.finish();
    return stored;
}

}  // namespace tablegrowth
