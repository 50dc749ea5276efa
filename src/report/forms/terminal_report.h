#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/growth/growth.h"

namespace tablegrowth {

/// The report for a terminal: `lateNote` when it is not empty (lateCensusNote), then a title
/// line (schema, window, tables that exist, rows and their change), a line for each
/// incomplete census day (incompleteText), then the `top` tables of biggest change, one a
/// line: name, rows now, change, change per day, percent, a sparkline of the daily counts,
/// and its mark (markOf); then how many tables were left out and how many of those are
/// unchanged, and `datastat` on a line of its own. Names are shown as visibleText makes them.
/// Columns are aligned by display width; `colour` adds terminal colours to the changes and
/// shows the late note white on red. A `width` above 0 is the terminal's, and no line is wider
/// where it can be helped: the totals take a line of their own and the notes wrap; the trend
/// is cut to its last week, then long names are shortened in the middle (fittedNames), a mark
/// that would still not fit goes on a line of its own below its table, and only then is the
/// trend cut further.
std::string terminalReport(const GrowthSummary& summary, std::size_t top, bool colour,
                           std::size_t width = 0, const std::string& lateNote = "");

/// One table of `summary` day by day, under `lateNote` when it is not empty and a title with
/// its mark (markOf) where it has one: date, rows, change since the previous record, days
/// since it; then, where the catalog told, its size, its key and the limits ahead
/// (capacityNotes). `table` is null when the window holds no record of `name`.
std::string tableDayReport(const GrowthSummary& summary, const TableGrowth* table,
                           const std::string& name, const std::string& lateNote = "");

}  // namespace tablegrowth
