#pragma once

// What the report computes from a History: each table's growth over the window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/history.h"

namespace tablegrowth {

/// One table over the window, from its counts on the window's first and last census days.
struct TableGrowth {
    std::string schema;
    std::string name;
    std::string comment;
    std::int64_t rowsBefore = 0;    ///< on the first census day; 0 for a new table
    std::int64_t rowsNow = 0;       ///< on the last census day; 0 for a dropped table
    std::int64_t change = 0;        ///< rowsNow - rowsBefore
    double perDay = 0;              ///< change over the days between those two census days
    std::optional<double> percent;  ///< change against rowsBefore; none when that was 0
    bool isNew = false;             ///< first recorded after the first census day
    bool isDropped = false;         ///< recorded before, but not on the last census day
    /// Count of each census day of the window (History::censusDays), nullopt where the
    /// table has no record that day.
    std::vector<std::optional<std::int64_t>> daily;
};

/// The window's growth, table by table.
struct GrowthSummary {
    std::string schema;  ///< as the records name it; empty without records
    Day firstDay{};      ///< the window asked for
    Day lastDay{};
    std::vector<Day> censusDays;
    std::vector<TableGrowth> tables;        ///< largest change first; equal changes by name
    std::int64_t totalRows = 0;             ///< sum of rowsNow
    std::int64_t totalChange = 0;           ///< sum of change
    std::vector<std::int64_t> dailyTotals;  ///< per census day, the sum of its counts
};

/// Growth between the window's first and last census days: counts are compared as they
/// were recorded, whatever happened between (missed days, repeated runs).
GrowthSummary summarize(const History& history);

/// One row of a table's day-by-day history.
struct DayRow {
    Day day{};
    std::int64_t rows = 0;
    std::optional<std::int64_t> change;  ///< since the table's previous record in the window
    std::optional<std::int64_t> days;    ///< days since that record
};

/// The table's records day by day, oldest first.
std::vector<DayRow> dayRows(const TableHistory& table);

/// `number` with a comma between groups of three digits: "1,234,567", "-1,200".
std::string groupedNumber(std::int64_t number);

/// `number` as groupedNumber, with "+" in front of a positive one.
std::string signedNumber(std::int64_t number);

}  // namespace tablegrowth
