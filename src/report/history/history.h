#pragma once

// The growth records of one schema over a window of days, as the report reads them back from
// `datastat`.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog_table.h"
#include "datastat/day_key.h"
#include "datastat/growth_table.h"

namespace tablegrowth {

/// A table's count recorded on one day.
struct DayCount {
    Day day{};
    std::int64_t count = 0;
    std::int64_t storedAt = 0;  ///< `_time` of the record, Unix seconds, 0 when unknown
};

/// One table's counts: per day of the window, the count of that day's last record, and its
/// last record before the window.
struct TableHistory {
    std::string schema;
    std::string name;
    std::string comment;  ///< from its newest record
    /// One per day of the window with a record, ascending: that day's last record. Never
    /// empty in a History. A plain vector: a big window holds millions of them.
    std::vector<DayCount> days;
    std::optional<DayCount> before;  ///< its last record before the window; none when it has none
};

/// The table's record of `day`; null where it has none that day.
const DayCount* recordOn(const TableHistory& table, Day day);

/// A table's record before its last one: in the window, or its last one before the window;
/// none for a table recorded once.
std::optional<DayCount> previousRecord(const TableHistory& table);

/// The records of a window, reduced to one count per table and day.
struct History {
    std::string schema;  ///< the schema whose records these are
    Day firstDay{};      ///< the window: firstDay to lastDay, both included
    Day lastDay{};
    std::vector<Day> censusDays;  ///< days of the window with records, ascending
    /// The tables with records in the window, by name, byte order.
    std::map<std::string, TableHistory> tables;
    /// `_time` of the newest record, Unix seconds: of the window, or of the whole `datastat`
    /// of the schema where the window has none (loadHistory); 0 when there is none.
    std::int64_t newestRecordAt = 0;
    std::int64_t otherSchemasRecords = 0;  ///< records of other schemas, left out
    /// Records stored after the moment the report was made (beyond a few minutes for the
    /// clocks of two machines): no census has stored those yet, so their times never count
    /// as the newest (their counts are kept). The latest of them, its table and `_time`, for
    /// the warning that names it.
    std::int64_t futureRecords = 0;
    std::string latestFutureName{};
    std::int64_t latestFutureAt = 0;
    /// Names recorded in the window that are no table of the schema now (dropped tables, or
    /// records made by hand), beyond the first HistoryLimits::mostGoneNames of them by name,
    /// which alone are kept; only where the catalog told the tables. Such names recorded only
    /// before the window are not counted (nor kept: they show nowhere).
    std::size_t goneNamesLeftOut = 0;
    bool hasRecordsBefore = false;         ///< whether any table was recorded before the window
    /// The schema's base tables now, as the catalog lists them, with their sizes and keys;
    /// nullopt where the report's login cannot see them all (catalog/base_tables.h), and a
    /// table not listed may exist.
    std::optional<CatalogTables> tablesNow;
};

/// What a HistoryBuilder keeps of records that no census of the schema's tables stored.
struct HistoryLimits {
    /// The schema's base tables now, where the catalog told them: a name that is none of
    /// them is kept only among the first `mostGoneNames` such names by name. Null: every name
    /// may be a table.
    const CatalogTables* tablesNow = nullptr;
    std::size_t mostGoneNames = 1000;
    /// Records stored later than this (Unix seconds) are not taken for the newest census.
    std::int64_t storedNoLaterThan = INT64_MAX;
};

/// Builds the History of `schema` from records given in any order, in one pass: per table and
/// day the record with the highest id wins. Memory grows with tables × days, not with records,
/// and with the catalog's tables, not with names that are none (beyond a few bytes a name).
class HistoryBuilder {
public:
    HistoryBuilder(std::string schema, Day firstDay, Day lastDay, HistoryLimits limits = {});

    /// Takes one record. A record of another schema is counted and left out; one after the
    /// window is left out; one stored after HistoryLimits::storedNoLaterThan is counted, and
    /// its time is not taken for the newest; one of a name that is no table now, beyond the
    /// limit, is counted by name and left out (before the window: left out unless the name is
    /// kept); one before the window counts as the table's last record before it when its day
    /// is the latest so far (its id the highest, that day).
    void add(const GrowthRecord& record);

    /// Whether the tables' last records before the window are needed: a table with records in
    /// the window has none on its first day (they tell where it starts, and whether it is
    /// new), or only one (they give its census before its last).
    bool needsRecordsBefore() const;

    /// The history of what was added. A table recorded only before the window is not in it.
    History finish();

private:
    struct Entry {
        Day day;
        std::int64_t id;
        std::int64_t count;
        std::int64_t storedAt;
    };
    struct Table {
        std::string schema;
        std::string comment;
        std::int64_t newestId = -1;
        std::vector<Entry> days;  ///< by day, ascending, one per day
        std::optional<Entry> before;
    };
    // Whether `name` is kept: a table now, or among the gone names kept so far.
    bool isKept(const std::string& name) const;
    // Whether a record of `name` in the window is kept: a table now, or among the first gone
    // names, which it may join.
    bool keeps(const std::string& name);
    void leaveOut(const std::string& name);

    std::string schema_;
    Day firstDay_;
    Day lastDay_;
    HistoryLimits limits_;
    std::map<std::string, Table> tables_;
    std::int64_t newestRecordAt_ = 0;
    std::int64_t otherSchemasRecords_ = 0;
    std::int64_t futureRecords_ = 0;
    std::string latestFutureName_;
    std::int64_t latestFutureAt_ = 0;
    /// The gone names kept, and the hashes of those left out (repeats removed at the end).
    std::set<std::string> goneNames_;
    std::vector<std::uint64_t> leftOutNames_;
    std::size_t leftOutUnique_ = 0;
};

}  // namespace tablegrowth
