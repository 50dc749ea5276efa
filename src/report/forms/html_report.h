#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/growth/growth.h"

namespace tablegrowth {

/// The most rows of tables a list of the page holds (unless the top asks for more).
inline constexpr std::size_t kMostListedTables = 1000;

/// One self-contained HTML page, under a banner of `lateNote` when it is not empty
/// (lateCensusNote): no script, no external resource, so it opens offline and as
/// a mail attachment; a viewport for phones (one column below 600 px, tables that scroll
/// sideways), dark colours where the reader asks for them. It says when it was made
/// (`madeAt`, Unix seconds) and when the newest record was stored, both in UTC; a line chart
/// of the total rows with a date axis, value labels and a tooltip (date and count) on each
/// census, broken where a census is missing; charts of the `top` tables of biggest change;
/// then one row per table (rows, change over the window and at its last census, per day,
/// percent, an inline sparkline, its mark), the unchanged ones folded in a <details>; the
/// incomplete census days and `datastat` apart. Each of the two lists holds at most
/// kMostListedTables rows (or `top`, where that is more), then a row "and 999,990 more
/// tables (--csv lists every one)": a datastat with a million names makes no page of a
/// gigabyte. Names and comments are isolated (<bdi>) and shown as visibleText makes them.
std::string htmlReport(const GrowthSummary& summary, std::size_t top, std::int64_t madeAt,
                       const std::string& lateNote = "");

/// `text` with &, <, >, " and ' written as character references.
std::string htmlEscaped(std::string_view text);

}  // namespace tablegrowth
