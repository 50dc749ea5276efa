/*
 * Runs the census's steps against a live server. The base-table listing is walked row by row and
 * each row is handed to the caller. Each table is counted either in ranges of its counting key or
 * by one whole COUNT(*), with the load watch consulted before the statements. The growth-table
 * statements go straight to their helpers. The counting-key map is fetched at the first countRows
 * that has ranged counting set, and it is kept for the store's life, so every later table reuses
 * it.
 */
#include "census/server_census_store.h"

#include "catalog/base_tables.h"
#include "catalog/counting_keys.h"
#include "census/range_count.h"
#include "console/visible_text.h"
#include "mysql/identifier.h"

namespace tablegrowth {

namespace {

// One row of the listing as the table it names, its count still 0.
std::expected<CountedTable, Error> listedTable(const Rows& listing) {
    // Columns are read at the listing's fixed indices, and the first one that fails ends the
    // conversion with its error.
    auto name = listing.text(kListedName);
    if (!name) return std::unexpected(name.error());
    auto comment = listing.text(kListedComment);
    if (!comment) return std::unexpected(comment.error());
    auto schema = listing.text(kListedSchema);
    if (!schema) return std::unexpected(schema.error());
    return CountedTable{.name = std::move(*name),
                        .comment = std::move(*comment),
                        .schema = std::move(*schema)};
}

}  // namespace

// load_ takes the settings' yielding option, so without it waitWhileBusy never pauses.
ServerCensusStore::ServerCensusStore(Database& database, const CensusSettings& settings)
    : database_(database), settings_(settings), load_(database, settings.yielding) {}

void ServerCensusStore::ensureGrowthTable() {
    tablegrowth::ensureGrowthTable(database_);
}

std::expected<DayCounts, Error> ServerCensusStore::dayCounts(const std::string& dayKey) {
    return readDayCounts(database_, dayKey);
}

std::expected<void, Error> ServerCensusStore::forEachBaseTable(const std::string& schema,
                                                               const TableTaker& take) {
    // The listing is read whole at once: the server would abort a stream whose rows wait
    // unread behind one slow count for longer than its write timeout. Its result holds one
    // connection while the counts and inserts run on another.
    auto listing = listBaseTables(database_, schema);
    if (!listing) return std::unexpected(listing.error());
    for (;;) {
        const auto more = listing->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto table = listedTable(*listing);
        if (!table) return std::unexpected(table.error());
        // A taker's failure stops the walk at once and is returned as it is.
        if (auto taken = take(std::move(*table)); !taken) return taken;
    }
    listing->close();
    return {};
}

std::expected<std::int64_t, Error> ServerCensusStore::countRows(const std::string& schema,
                                                                const std::string& name) {
    // The label that LoadWatch logs with each wait for this table.
    const std::string counting = "counting " + visibleText(name);
    if (settings_.countInRangesFrom) {
        // A failure here returns before anything is cached, so the next count tries to read the
        // keys again.
        if (!countingKeys_) {
            auto keys = countingKeys(database_, schema, *settings_.countInRangesFrom);
            if (!keys) return std::unexpected(keys.error());
            countingKeys_ = std::move(*keys);
        }
        const auto key = countingKeys_->find(name);
        // A table with no entry falls through to one whole count, which waits once before it; a
        // ranged count instead waits before each of its statements through the lambda.
        if (key != countingKeys_->end())
            return countInRanges(database_, schema, name, key->second, settings_.rangeRows,
                                 [&] { return load_.waitWhileBusy(counting); });
    }
    if (auto ready = load_.waitWhileBusy(counting); !ready) return std::unexpected(ready.error());
    return countWhole(schema, name);
}

std::expected<std::int64_t, Error> ServerCensusStore::countWhole(const std::string& schema,
                                                                 const std::string& name) {
    const std::string sql =
        "SELECT COUNT(*) FROM " + quotedIdentifier(schema) + "." + quotedIdentifier(name);
    // countedRow turns an empty result into an error that names the table.
    auto rows = countedRow(database_, sql, {}, name);
    if (!rows) return std::unexpected(rows.error());
    auto count = rows->integer(0);
    if (!count) return std::unexpected(count.error());
    rows->close();
    return *count;
}

std::expected<void, Error> ServerCensusStore::insertRecord(const GrowthRecord& record) {
    return tablegrowth::insertRecord(database_, record);
}

void ServerCensusStore::close() {
    database_.close();
}

}  // namespace tablegrowth
