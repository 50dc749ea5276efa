#pragma once

#include <string>
#include <string_view>

#include "report/growth.h"
#include "report/history.h"

namespace tablegrowth {

/// The figures in the text format of the node exporter's textfile collector, with HELP and
/// TYPE lines. Every series has the labels `server` (the address the tool connects to, so
/// that the files of several servers can share a folder) and `schema`; per table also `table`:
/// - tablegrowth_table_rows: rows at its last census in the window;
/// - tablegrowth_table_last_census_timestamp_seconds: when that census stored its record;
/// - tablegrowth_table_rows_previous and tablegrowth_table_previous_census_timestamp_seconds:
///   the same for the census before (in the window or the last one before it), so a rate per
///   day is one expression whatever the days between;
/// - tablegrowth_table_rows_change_window: its change over the window;
/// and per schema tablegrowth_window_census_span_seconds (first to last census day of the
/// window) and
/// tablegrowth_last_record_timestamp_seconds (the newest record of the schema, also when the
/// window has none).
std::string prometheusReport(const History& history, const GrowthSummary& summary,
                             const std::string& server);

/// `value` as a label value of the format: backslash, double quote and line feed escaped.
std::string prometheusLabel(std::string_view value);

}  // namespace tablegrowth
