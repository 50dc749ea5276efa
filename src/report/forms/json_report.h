#pragma once

// The report as one JSON document, for scripts.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/visible_text.h"
#include "report/growth/growth.h"

namespace tablegrowth {

/// The window's growth as one JSON object (RFC 8259), written at `madeAt` (Unix seconds):
///   schema, made_at, last_record_at (Unix seconds, null without records),
///   window {first_day, last_day, days, census_days: [dates]},
///   totals {tables, rows, change, size_bytes (null where the catalog did not tell)},
///   incomplete_census_days [{day, expected, missing: [names]}],
///   tables [table...], biggest change first, and datastat (a table, or null), each
///   {name, comment, rows, rows_before, change, per_day, percent (null where it started at 0),
///    last_change (null for one record), new, shrinking, dropped_after, not_recorded_since
///    (dates or null), daily (one count or null per census day),
///    size {data_bytes, index_bytes} (null without the catalog),
///    key {column, type, next, maximum, used (0 to 1), runs_out_around (a date or null)}
///    (null without one), reaches_record_limit_around (a date or null)}.
/// Dates are "YYYY-MM-DD". Names and comments as stored, each byte that is not UTF-8 as
/// "\\xNN" (validUtf8), or, with NameForm::Visible, as visibleText shows them.
std::string jsonReport(const GrowthSummary& summary, std::int64_t madeAt,
                       NameForm names = NameForm::Stored);

/// `text` as a JSON string, quotes included: '"', '\\' and control characters escaped.
std::string jsonString(std::string_view text);

}  // namespace tablegrowth
