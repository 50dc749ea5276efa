#pragma once

#include <string>
#include <string_view>

#include "report/growth.h"
#include "report/history.h"

namespace tablegrowth {

/// The figures in the text format of the node exporter's textfile collector, with HELP and
/// TYPE lines, per table (labels schema and table):
/// - tablegrowth_table_rows: rows at the table's last census of the window;
/// - tablegrowth_table_rows_change_1d: change since the census of the calendar day before
///   the last one (only where that day had a census);
/// - tablegrowth_table_rows_change_window: change over the window (label days);
/// and tablegrowth_last_record_timestamp_seconds{schema}: when the newest record was stored.
std::string prometheusReport(const History& history, const GrowthSummary& summary);

/// `value` as a label value of the format: backslash, double quote and line feed escaped.
std::string prometheusLabel(std::string_view value);

}  // namespace tablegrowth
