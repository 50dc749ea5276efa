#pragma once

// What the report computes from a History: each table's growth over the window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/saturating.h"
#include "report/history/history.h"

namespace tablegrowth {

/// What a table shows to look at beyond its change. A table may show several: one not
/// recorded at the last census may be shrinking too. Forms say the first that applies in
/// the order Dropped, New, NotRecorded, Shrinking.
enum class Mark : std::uint8_t {
    New = 1,          ///< first recorded in the window (TableGrowth::marks says when)
    Shrinking = 2,    ///< its change over the window is negative, and it was not dropped
    NotRecorded = 4,  ///< TableGrowth::notRecordedSince
    Dropped = 8,      ///< TableGrowth::droppedAfter
    /// Not recorded by the last two censuses, or more, that recorded other tables, where the
    /// catalog cannot tell: taken for dropped or renamed, with NotRecorded.
    Gone = 16,
};

/// A set of marks.
class Marks {
public:
    bool has(Mark mark) const { return (bits_ & static_cast<std::uint8_t>(mark)) != 0; }
    void add(Mark mark) { bits_ = static_cast<std::uint8_t>(bits_ | static_cast<std::uint8_t>(mark)); }
    bool any() const { return bits_ != 0; }

private:
    std::uint8_t bits_ = 0;
};

/// One table over the window.
struct TableGrowth {
    std::string schema;
    std::string name;
    std::string comment;
    /// Its count where the window starts: its last record on or before the window's first
    /// day, else its first record in the window.
    std::int64_t rowsBefore = 0;
    std::int64_t rowsNow = 0;       ///< its last recorded count
    std::int64_t change = 0;        ///< rowsNow - rowsBefore (saturated to 64 bits)
    double perDay = 0;              ///< change over the days between those two records
    std::optional<double> percent;  ///< change against rowsBefore; none when that was 0
    /// Change at its last census: since the census before (in the window or the last one
    /// before it); none for a table recorded once.
    std::optional<std::int64_t> lastChange;
    /// Its marks, set where its growth is computed. New: no record before the window, and
    /// first recorded after the window's first census day, or on a first census after the
    /// window's first day while other tables have older records.
    Marks marks;
    /// The day of its last record, when the window's last census day has none of it and the
    /// table may still exist: that census failed before it, or it was dropped unseen (where
    /// the catalog cannot tell; two censuses or more without it make it Mark::Gone).
    std::optional<Day> notRecordedSince;
    /// The day of its last record, when the catalog shows the table exists no more: it then
    /// counts 0 rows now, and its change is what it held where the window starts, lost.
    std::optional<Day> droppedAfter;
    /// What the catalog says of it now (sizes, key), where the report's login sees the catalog.
    std::optional<CatalogTable> catalog;
    /// The day its rows reach kMostRecordedRows at perDay from its last record.
    std::optional<Day> recordLimitOn;
    /// The day its key runs out at its growth (rows added taken as keys used), where its
    /// count never fell in the window.
    std::optional<Day> keyLimitOn;
    /// Count of each census day of the window (History::censusDays), nullopt where the
    /// table has no record that day.
    std::vector<std::optional<std::int64_t>> daily;
    /// Its last record in the window, as stored (also for a dropped table).
    DayCount lastCensus{};
    /// Its record before that one: in the window, or its last one before the window; none for
    /// a table recorded once.
    std::optional<DayCount> previousCensus;
    /// Its records in the window, one a day (that day's last), oldest first: its day rows.
    std::vector<DayCount> records;
};

/// A census day of the window that lacks records of tables recorded on the census day before
/// (datastat aside, and a table dropped since aside, where the catalog tells); on the last one,
/// also of tables the catalog lists that were never recorded.
struct IncompleteDay {
    Day day{};
    std::size_t expected = 0;  ///< tables recorded on the census day before
    std::vector<std::string> missing;  ///< those not recorded on this one, by name
};

/// The window's growth, table by table.
struct GrowthSummary {
    std::string schema;  ///< the schema of the records
    Day firstDay{};      ///< the window asked for
    Day lastDay{};
    std::vector<Day> censusDays;
    /// Every table but `datastat`, the biggest change first whichever its sign; among equal
    /// changes a new, shrinking or dropped table first, then by name (a table the last census
    /// did not record ranks by its recorded change alone).
    std::vector<TableGrowth> tables;
    std::optional<TableGrowth> recordTable;  ///< `datastat` itself, apart
    std::size_t tableCount = 0;              ///< tables of `tables` that were not dropped
    std::int64_t totalRows = 0;              ///< sum of rowsNow (saturated), datastat aside
    std::int64_t totalChange = 0;            ///< sum of change (saturated), datastat aside
    /// Per census day, the sum of each table's latest count by that day, datastat aside.
    std::vector<std::int64_t> dailyTotals;
    std::vector<IncompleteDay> incompleteDays;
    /// The tables the catalog lists that the window holds no record of (datastat aside), by
    /// name: the last census did not record them either, whatever stopped it.
    std::vector<std::string> neverRecorded;
    /// The size of the schema's base tables, datastat included, data and index, in bytes;
    /// none where the catalog did not tell.
    std::optional<std::int64_t> totalBytes;
    std::int64_t newestRecordAt = 0;  ///< History::newestRecordAt
    bool knowsTablesNow = false;      ///< whether the catalog told which tables exist now
};

/// Growth between each table's count where the window starts and its last record: counts are
/// compared as they were recorded, whatever happened between (missed days, repeated runs, a
/// census that failed part-way). The history's records move into the summary.
GrowthSummary summarize(History history);

/// Whether a table shows something to look at beyond its change: new, shrinking, dropped or
/// not recorded in the last census.
bool isMarked(const TableGrowth& table);

/// The table of `summary` named `name` (datastat's too); null where the window holds no
/// record of it.
const TableGrowth* tableNamed(const GrowthSummary& summary, std::string_view name);

/// Every table of `summary`, datastat included, by name in byte order: the order of the
/// forms that list each table once (CSV, the metrics).
std::vector<const TableGrowth*> tablesByName(const GrowthSummary& summary);

/// The tables that exist (or may, where the catalog cannot tell) that the last census did not
/// record, by name in byte order: those recorded before it and those never recorded; not
/// those taken for gone (Mark::Gone).
std::vector<std::string> notRecordedNames(const GrowthSummary& summary);

/// Whether tables went unrecorded (missed, or taken for gone) where the catalog, which the
/// report's login cannot see, would tell a dropped table from a missed one.
bool catalogWouldTell(const GrowthSummary& summary);

/// How many tables the catalog shows dropped.
std::size_t droppedCount(const GrowthSummary& summary);

/// Whether a table's count did not change over the window, as its records tell: no change,
/// and neither new nor dropped (a table the last census missed may be unchanged).
bool isUnchanged(const TableGrowth& table);

/// One row of a table's day-by-day history.
struct DayRow {
    Day day{};
    std::int64_t rows = 0;
    std::optional<std::int64_t> change;  ///< since the table's previous record in the window
    std::optional<std::int64_t> days;    ///< days since that record
};

/// The table's records day by day, oldest first.
std::vector<DayRow> dayRows(const TableGrowth& table);

}  // namespace tablegrowth
