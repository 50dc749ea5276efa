#pragma once

#include <cstddef>
#include <string>

#include "report/figures.h"
#include "report/growth.h"
#include "report/history.h"

namespace tablegrowth {

/// The report for a terminal: `lateNote` when it is not empty (lateCensusNote), then a title
/// line (schema, window, tables that exist, rows and their change), a line for each
/// incomplete census day (incompleteText), then the `top` tables of biggest change, one a
/// line: name, rows now, change, change per day, percent, a sparkline of the daily counts,
/// and its mark (markOf); then how many tables were left out and how many of those are
/// unchanged, and `datastat` on a line of its own. Names are shown as visibleText makes them.
/// Columns are aligned by display width; `colour` adds terminal colours to the changes and
/// shows the late note white on red. A `width` above 0 is the terminal's: the title takes two
/// lines where one would be wider, long names are shortened with "…", then the trend is cut
/// to its last days.
std::string terminalReport(const GrowthSummary& summary, std::size_t top, bool colour,
                           std::size_t width = 0, const std::string& lateNote = "");

/// One table day by day: date, rows, change since the previous record, days since it.
/// `table` is null when the window holds no record of `name`.
std::string tableDayReport(const History& history, const TableHistory* table,
                           const std::string& name);

/// The daily counts as a line of block characters, lowest to highest; a blank where a day
/// has no count.
std::string sparkline(const std::vector<std::optional<std::int64_t>>& daily);

}  // namespace tablegrowth
