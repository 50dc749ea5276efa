#pragma once

// The growth records of one schema over a window of days, as the report reads them back from
// `datastat`.

#include <chrono>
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

/// `day` as the report shows it: "2026-12-16".
std::string dateText(Day day);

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
    bool hasRecordsBefore = false;         ///< whether any table was recorded before the window
    /// The schema's base tables now, as the catalog lists them, with their sizes and keys;
    /// nullopt where the report's login cannot see them all (catalog/base_tables.h), and a
    /// table not listed may exist.
    std::optional<CatalogTables> tablesNow;
};

/// Builds the History of `schema` from records given in any order, in one pass: per table and
/// day the record with the highest id wins. Memory grows with tables × days, not with records.
class HistoryBuilder {
public:
    HistoryBuilder(std::string schema, Day firstDay, Day lastDay);

    /// Takes one record. A record of another schema is counted and left out; one after the
    /// window is left out; one before the window counts as the table's last record before it
    /// when its day is the latest so far (its id the highest, that day).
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
    std::string schema_;
    Day firstDay_;
    Day lastDay_;
    std::map<std::string, Table> tables_;
    std::int64_t newestRecordAt_ = 0;
    std::int64_t otherSchemasRecords_ = 0;
};

}  // namespace tablegrowth
