#pragma once

// The census's steps on tables and records held in memory, as the server would take them, so
// the census's decisions can be checked in milliseconds. For tests only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "census/census_store.h"

namespace tablegrowth::testing {

/// A table of the schema, as the catalog lists it and COUNT(*) counts it.
struct MemoryTable {
    std::string name;
    std::string comment{};
    std::int64_t rows = 0;
};

/// One schema's tables, in the order the listing gives them, and its `datastat`.
class MemoryCensusStore final : public CensusStore {
public:
    std::string schema = "shop";
    std::vector<MemoryTable> tables;
    std::vector<GrowthRecord> records;  ///< `datastat`, in the order stored; ids from 1
    /// A table whose count fails, as a statement the server refuses.
    std::optional<std::string> failingCount;
    /// A table whose lock another session holds: its counts fail as the server's lock wait
    /// does (error 1205), this many times.
    std::optional<std::string> lockedTable;
    int lockedCounts = 0;
    bool hasGrowthTable = false;
    bool closed = false;

    /// Stores a record of `name` with `count` rows on `day`, as an earlier census did.
    void recordEarlier(const std::string& name, std::int64_t count, Day day);

    void ensureGrowthTable() override;
    std::expected<DayCounts, Error> dayCounts(const std::string& dayKey) override;
    std::expected<void, Error> forEachBaseTable(const std::string& listed,
                                                const TableTaker& take) override;
    std::expected<std::int64_t, Error> countRows(const std::string& tableSchema,
                                                 const std::string& name) override;
    std::expected<void, Error> insertRecord(const GrowthRecord& record) override;
    void close() override;
};

}  // namespace tablegrowth::testing
