/*
 * Writes Prometheus text exposition: four gauge families, each opened by family with HELP and TYPE
 * lines, with samples per table labelled by schema and table, and one schema-level timestamp
 * sample.
 */
#include "report/prometheus_report.h"

namespace tablegrowth {

namespace {

// Leaves the label set open, so a caller can append more labels such as days before closing it
// with }.
std::string labels(const TableGrowth& table) {
    return "{schema=\"" + prometheusLabel(table.schema) + "\",table=\"" +
           prometheusLabel(table.name) + "\"";
}

void family(std::string& out, const char* name, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += " gauge\n";
}

}  // namespace

// Backslash, double quote and newline are the characters the format requires escaped inside a
// label value; all others are copied as is.
std::string prometheusLabel(std::string_view value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\') escaped += "\\\\";
        else if (c == '"') escaped += "\\\"";
        else if (c == '\n') escaped += "\\n";
        else escaped += c;
    }
    return escaped;
}

std::string prometheusReport(const History& history, const GrowthSummary& summary) {
    std::string out;
    family(out, "tablegrowth_table_rows", "Rows of the table at its last census.");
    for (const TableGrowth& table : summary.tables) {
        if (table.notRecordedSince) continue;
        out +=
            "tablegrowth_table_rows" + labels(table) + "} " + std::to_string(table.rowsNow) + "\n";
    }

    family(out, "tablegrowth_table_rows_change_1d",
           "Change of the table's rows since the census of the day before the last.");
    // Only where the calendar day before the last census had a census of its own.
    const std::vector<Day>& census = summary.censusDays;
    const size_t count = census.size();
    // daily[count - 2] is the table's value at the census before the last. Example: census days
    // ending 5th, 6th qualify, but days ending 4th, 6th do not, and then no samples are written.
    if (count > 1 && census[count - 2] == census[count - 1] - std::chrono::days(1)) {
        for (const TableGrowth& table : summary.tables) {
            if (table.notRecordedSince || !table.daily[count - 2]) continue;
            out += "tablegrowth_table_rows_change_1d" + labels(table) + "} " +
                   std::to_string(saturatedDifference(table.rowsNow, *table.daily[count - 2])) +
                   "\n";
        }
    }

    family(out, "tablegrowth_table_rows_change_window",
           "Change of the table's rows between the first and the last census of the window.");
    const std::string days = std::to_string((summary.lastDay - summary.firstDay).count() + 1);
    // Unlike the families above, every table gets a sample here, including those not recorded
    // since, with the window's length in days as an extra label.
    for (const TableGrowth& table : summary.tables) {
        out += "tablegrowth_table_rows_change_window" + labels(table) + ",days=\"" + days + "\"} " +
               std::to_string(table.change) + "\n";
    }

    family(out, "tablegrowth_last_record_timestamp_seconds",
           "When the newest growth record was stored, in seconds since the Unix epoch.");
    // Written only when the window holds a census.
    if (!summary.censusDays.empty())
        out += "tablegrowth_last_record_timestamp_seconds{schema=\"" +
               prometheusLabel(summary.schema) + "\"} " + std::to_string(history.newestRecordAt) +
               "\n";
    return out;
}

}  // namespace tablegrowth
