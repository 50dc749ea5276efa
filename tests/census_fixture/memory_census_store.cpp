/*
 * Plays the census's store in memory, with tables and records kept in vectors the test fills and
 * errors written as the server words them. dayCounts fails as a missing table until
 * ensureGrowthTable or recordEarlier has run. recordEarlier and insertRecord both append to
 * `records`, numbering ids from 1 in storage order. countRows can be made to fail through
 * failingCount or, a set number of times, through lockedTable.
 */
#include "memory_census_store.h"

#include "datastat/day_key.h"

namespace tablegrowth::testing {

void MemoryCensusStore::recordEarlier(const std::string& name, std::int64_t count, Day day) {
    hasGrowthTable = true;
    records.push_back({.id = static_cast<std::int64_t>(records.size()) + 1,
                       .schema = schema,
                       .name = name,
                       .count = count,
                       .day = day});
}

void MemoryCensusStore::ensureGrowthTable() {
    hasGrowthTable = true;
}

std::expected<DayCounts, Error> MemoryCensusStore::dayCounts(const std::string& dayKey) {
    if (!hasGrowthTable)
        return std::unexpected(Error{"Error 1146 (42S02): Table '" + schema +
                                     ".datastat' doesn't exist"});
    // A key that names no day matches no record, giving empty counts rather than an error.
    const std::optional<Day> day = dayOfKey(dayKey);
    DayCounts counts;
    // In the order stored: a later record for a name replaces an earlier one.
    for (const GrowthRecord& record : records)
        if (day && record.day == *day) counts.add(record.name, record.count);
    counts.seal();
    return counts;
}

std::expected<void, Error> MemoryCensusStore::forEachBaseTable(const std::string& listed,
                                                               const TableTaker& take) {
    // A schema other than this store's lists no tables, which is not an error.
    if (listed != schema) return {};
    for (const MemoryTable& table : tables) {
        // The first table the taker refuses ends the listing with its error; later tables are not
        // offered.
        if (auto taken = take({.name = table.name, .comment = table.comment, .schema = schema});
            !taken)
            return taken;
    }
    return {};
}

std::expected<std::int64_t, Error> MemoryCensusStore::countRows(const std::string& tableSchema,
                                                                const std::string& name) {
    // With lockedCounts at 2, the first two counts fail with 1205 and the third returns the rows.
    // The code 1205 is carried in the Error so a caller can tell a lock wait from other failures.
    if (lockedTable == name && lockedCounts > 0) {
        --lockedCounts;
        return std::unexpected(Error{
            "Error 1205 (HY000): Lock wait timeout exceeded; try restarting transaction", 1205});
    }
    // Checked after the lock, so a table that is both locked and failing times out first.
    if (failingCount == name)
        return std::unexpected(Error{"Error 1030 (HY000): Got error 1 from storage engine"});
    for (const MemoryTable& table : tables)
        if (tableSchema == schema && table.name == name) return table.rows;
    return std::unexpected(Error{"Error 1146 (42S02): Table '" + tableSchema + "." + name +
                                 "' doesn't exist"});
}

std::expected<void, Error> MemoryCensusStore::insertRecord(const GrowthRecord& record) {
    GrowthRecord stored = record;
    // Numbers the new record after every record already stored, earlier ones included.
    stored.id = static_cast<std::int64_t>(records.size()) + 1;
    records.push_back(std::move(stored));
    return {};
}

void MemoryCensusStore::close() {
    closed = true;
}

}  // namespace tablegrowth::testing
