#pragma once

#include <cstddef>
#include <string>

#include "report/growth.h"
#include "report/history.h"

namespace tablegrowth {

/// The report for a terminal: a title line (schema, window, tables, rows and their change),
/// then the `top` tables of largest growth, one a line: name, rows now, change, change per
/// day, percent, a sparkline of the daily counts, and "new", "dropped" or "shrinking".
/// Columns are aligned by display width; `colour` adds terminal colours to the changes.
/// `schema` names the schema when there are no records to name it.
std::string terminalReport(const GrowthSummary& summary, const std::string& schema, std::size_t top,
                           bool colour);

/// One table day by day: date, rows, change since the previous record, days since it.
/// `table` is null when the window holds no record of `name`.
std::string tableDayReport(const History& history, const TableHistory* table,
                           const std::string& schema, const std::string& name);

/// The daily counts as a line of block characters, lowest to highest; a blank where a day
/// has no count.
std::string sparkline(const std::vector<std::optional<std::int64_t>>& daily);

/// `value` with one decimal and its sign: "+41.1", "-0.5", "0.0".
std::string signedDecimal(double value);

/// A percentage as the report shows it, "+11.1%"; empty when there is none.
std::string percentText(const std::optional<double>& percent);

/// The mark of a table in the report: "new", "dropped", "shrinking" or empty.
std::string markOf(const TableGrowth& table);

}  // namespace tablegrowth
