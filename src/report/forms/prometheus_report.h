#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/visible_text.h"
#include "report/growth/growth.h"

namespace tablegrowth {

/// What a metrics file is written with.
struct PrometheusOptions {
    std::string server{};      ///< the value of every series' server label
    std::int64_t madeAt = 0;   ///< when the report makes the file, Unix seconds
    NameForm names = NameForm::Stored;
    /// Per-table series for these many tables alone, those of biggest change first (the
    /// schema's series stay whole); all tables when not set.
    std::optional<std::size_t> topTables{};
};

/// The figures in the text format of the node exporter's textfile collector, with HELP and
/// TYPE lines. Every series has the labels `server` (the address the tool connects to, so
/// that the files of several servers can share a folder) and `schema`; per table also `table`:
/// - tablegrowth_table_rows: rows at its last census in the window;
/// - tablegrowth_table_last_census_timestamp_seconds: when that census stored its record;
/// - tablegrowth_table_rows_previous and tablegrowth_table_previous_census_timestamp_seconds:
///   the same for the census before (in the window or the last one before it), so a rate per
///   day is one expression whatever the days between;
/// - tablegrowth_table_rows_change_window: its change over the window;
/// and per schema tablegrowth_schema_rows and tablegrowth_schema_tables (the totals,
/// datastat aside, dropped tables aside), tablegrowth_window_census_span_seconds (first to
/// last census day of the window), tablegrowth_census_tables_not_recorded (its label tables
/// names a few), per dropped table tablegrowth_table_dropped_last_seen_timestamp_seconds, and
/// tablegrowth_last_record_timestamp_seconds (the newest record of the schema, also when the
/// window has none) and tablegrowth_report_timestamp_seconds (`madeAt`: when the report made
/// the file, which tells a stale file from a late census).
/// Label values are UTF-8 throughout, as the format requires: a byte of a name that is not
/// UTF-8 is written as the text "\xNN" (escaped "\\xNN" in the file). With NameForm::Visible
/// (for a terminal) every name is written as visible text first.
std::string prometheusReport(const GrowthSummary& summary, const PrometheusOptions& options);

/// `value` as a label value of the format: bytes that are not UTF-8 as "\xNN", then
/// backslash, double quote and line feed escaped.
std::string prometheusLabel(std::string_view value);

}  // namespace tablegrowth
