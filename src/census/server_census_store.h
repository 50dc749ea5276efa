#pragma once

// The census's steps as statements on a server.

#include "census/census_store.h"
#include "mysql/database.h"

namespace tablegrowth {

/// The census's steps on `database`, the handle on the counted schema: the catalog's listing
/// (listBaseTables), a COUNT(*) a table and the statements of datastat/growth_table.h.
class ServerCensusStore final : public CensusStore {
public:
    explicit ServerCensusStore(Database& database) : database_(database) {}

    void ensureGrowthTable() override;
    std::expected<DayCounts, Error> dayCounts(const std::string& dayKey) override;
    std::expected<void, Error> forEachBaseTable(const std::string& schema,
                                                const TableTaker& take) override;
    std::expected<std::int64_t, Error> countRows(const std::string& schema,
                                                 const std::string& name) override;
    std::expected<void, Error> insertRecord(const GrowthRecord& record) override;
    void close() override;

private:
    Database& database_;
};

}  // namespace tablegrowth
