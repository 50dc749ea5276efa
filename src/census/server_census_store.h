#pragma once

// The census's steps as statements on a server.

#include <map>
#include <optional>
#include <string>

#include "census/census_settings.h"
#include "census/census_store.h"
#include "census/load_watch.h"
#include "mysql/database.h"

namespace tablegrowth {

/// The census's steps on `database`, the handle on the counted schema: the catalog's listing
/// (listBaseTables), a COUNT(*) a table and the statements of datastat/growth_table.h. With
/// CensusSettings::countInRangesFrom, a table the catalog estimates at that many rows or more
/// and that has a key to count by is counted in ranges of it (range_count.h); with yielding,
/// each count statement waits first while the server is busy (load_watch.h).
class ServerCensusStore final : public CensusStore {
public:
    explicit ServerCensusStore(Database& database, const CensusSettings& settings = {});

    void ensureGrowthTable() override;
    std::expected<DayCounts, Error> dayCounts(const std::string& dayKey) override;
    std::expected<void, Error> forEachBaseTable(const std::string& schema,
                                                const TableTaker& take) override;
    std::expected<std::int64_t, Error> countRows(const std::string& schema,
                                                 const std::string& name) override;
    std::expected<void, Error> insertRecord(const GrowthRecord& record) override;
    void close() override;

private:
    std::expected<std::int64_t, Error> countWhole(const std::string& schema,
                                                  const std::string& name);

    Database& database_;
    CensusSettings settings_;
    LoadWatch load_;
    /// The key each big table is counted by, read once at the first count.
    std::optional<std::map<std::string, std::string>> countingKeys_;
};

}  // namespace tablegrowth
