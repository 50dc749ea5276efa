#pragma once

// What the census does on the server, as steps over the records and the counts: the server's
// own store (server_census_store.h) runs each as the statements of catalog/ and datastat/;
// the census's unit tests run them on tables and records held in memory.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "common/error.h"
#include "datastat/day_counts.h"
#include "datastat/growth_table.h"

namespace tablegrowth {

/// One table as the census lists and counts it.
struct CountedTable {
    std::string name{};
    std::string comment{};
    std::string schema{};
    std::int64_t count = 0;
};

/// The census's steps. Each fails as the server does; a failure ends the census at once.
class CensusStore {
public:
    virtual ~CensusStore() = default;

    /// Creates `datastat` unless a table of that name exists; the outcome is ignored
    /// (ensureGrowthTable).
    virtual void ensureGrowthTable() = 0;

    /// The counts filed under `dayKey`, by name: a later record for a name replaces an
    /// earlier one (readDayCounts).
    [[nodiscard]] virtual std::expected<DayCounts, Error> dayCounts(const std::string& dayKey) = 0;

    /// Hands each base table of `schema` (views left out), its count still 0, to `take`, in
    /// the server's order; stops at the first failure, of the listing or of `take`. The
    /// listing is held whole while `take` runs other steps.
    using TableTaker = std::function<std::expected<void, Error>(CountedTable&&)>;
    [[nodiscard]] virtual std::expected<void, Error> forEachBaseTable(const std::string& schema,
                                                                      const TableTaker& take) = 0;

    /// The exact rows of `schema`.`name` now.
    [[nodiscard]] virtual std::expected<std::int64_t, Error> countRows(
        const std::string& schema, const std::string& name) = 0;

    /// Stores `record` (all but its id, which the store gives) in `datastat` (insertRecord).
    [[nodiscard]] virtual std::expected<void, Error> insertRecord(const GrowthRecord& record) = 0;

    /// Ends the work on the server once the census is done: its connections are closed.
    virtual void close() = 0;
};

}  // namespace tablegrowth
