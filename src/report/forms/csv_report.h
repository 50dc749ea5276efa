#pragma once

#include <string>
#include <string_view>

#include "console/visible_text.h"
#include "report/growth/growth.h"

namespace tablegrowth {

/// The window's records as CSV (RFC 4180: CRLF line ends, fields quoted where they must be): a
/// header line, then one line per table and day, tables in byte order (datastat among them),
/// days oldest first:
/// date, schema, table, rows, change since the table's previous record, days since it (the
/// last two empty for its first record of the window). Schema and table names pass through
/// spreadsheetSafe.
/// With NameForm::Visible (for a terminal) the names are written as visible text first.
std::string csvReport(const GrowthSummary& summary, NameForm names = NameForm::Stored);

/// The same for one table alone: the header line only when `table` is null (no records).
std::string csvTableReport(const TableGrowth* table, NameForm names = NameForm::Stored);

/// `field` as one CSV field: in double quotes, with each quote doubled, when it holds a comma,
/// a quote or a line break; unchanged otherwise.
std::string csvField(std::string_view field);

/// `field` with a "'" in front when it starts with "=", "+", "-", "@", a tab or a carriage
/// return, which a spreadsheet would take for the start of a formula; unchanged otherwise.
std::string spreadsheetSafe(std::string_view field);

}  // namespace tablegrowth
