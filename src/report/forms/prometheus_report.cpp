#include "report/forms/prometheus_report.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "report/growth/capacity.h"
#include "report/text/capacity_notes.h"
#include "report/text/numbers.h"

namespace tablegrowth {

namespace {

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

std::string prometheusLabel(std::string_view value) {
    std::string escaped;
    // One byte that is not UTF-8 makes the whole file unreadable to the collector.
    for (char c : validUtf8(value)) {
        if (c == '\\') escaped += "\\\\";
        else if (c == '"') escaped += "\\\"";
        else if (c == '\n') escaped += "\\n";
        else escaped += c;
    }
    return escaped;
}

std::string prometheusReport(const GrowthSummary& summary, const PrometheusOptions& options) {
    const auto label = [&](const std::string& value) {
        return prometheusLabel(shownName(value, options.names));
    };
    const std::string schemaLabels =
        "server=\"" + label(options.server) + "\",schema=\"" + label(summary.schema) + "\"";
    // With a top, the tables of biggest change alone get series of their own.
    std::optional<std::set<std::string>> written;
    if (options.topTables) {
        written.emplace();
        for (std::size_t i = 0; i < summary.tables.size() && i < *options.topTables; ++i)
            written->insert(summary.tables[i].name);
    }
    const auto isWritten = [&](const std::string& name) {
        return !written || written->contains(name);
    };
    // Where the catalog tells the tables, a name that is none of them (dropped, or records
    // made by hand, by the million) gets no series of its own but its drop's.
    const auto isTableWritten = [&](const TableGrowth& table) {
        return isWritten(table.name) && !table.droppedAfter;
    };
    const std::vector<const TableGrowth*> byName = tablesByName(summary);
    const auto labels = [&](const std::string& table) {
        return "{" + schemaLabels + ",table=\"" + label(table) + "\"}";
    };
    std::string out;
    // One family of per-table series; `value` gives a table's value, or none to leave it out.
    const auto perTable = [&](const char* metric, const char* help, auto value) {
        family(out, metric, help);
        for (const TableGrowth* table : byName) {
            if (!isTableWritten(*table)) continue;
            if (const std::optional<std::int64_t> shown = value(*table))
                out += metric + labels(table->name) + " " + std::to_string(*shown) + "\n";
        }
    };
    // A table the catalog shows dropped holds no rows: it has no series but its drop's.
    perTable("tablegrowth_table_rows", "Rows of the table at its last census in the window.",
             [](const TableGrowth& table) -> std::optional<std::int64_t> {
                 return table.lastCensus.count;
             });
    perTable("tablegrowth_table_last_census_timestamp_seconds",
             "When the table's last census record was stored, in seconds since the Unix epoch.",
             [](const TableGrowth& table) -> std::optional<std::int64_t> {
                 return table.lastCensus.storedAt;
             });
    perTable("tablegrowth_table_rows_previous",
             "Rows of the table at the census before its last, whatever the days between.",
             [](const TableGrowth& table) -> std::optional<std::int64_t> {
                 if (!table.previousCensus) return std::nullopt;
                 return table.previousCensus->count;
             });
    perTable("tablegrowth_table_previous_census_timestamp_seconds",
             "When the table's census record before its last was stored, in seconds since the "
             "Unix epoch.",
             [](const TableGrowth& table) -> std::optional<std::int64_t> {
                 if (!table.previousCensus) return std::nullopt;
                 return table.previousCensus->storedAt;
             });
    perTable("tablegrowth_table_rows_change_window",
             "Change of the table's rows from where the report's window starts to its last "
             "census.",
             [](const TableGrowth& table) -> std::optional<std::int64_t> { return table.change; });

    // What the catalog says of each table now, written where the report's login sees it (a
    // login that cannot gets no empty families). A key past half its range is written
    // whatever the top: it is a warning.
    if (summary.knowsTablesNow) {
        std::vector<const TableGrowth*> catalogued;
        for (const TableGrowth* table : byName)
            if (table->catalog) catalogued.push_back(table);
        family(out, "tablegrowth_table_size_bytes",
               "Size of the table now, as the server's catalog estimates it, by component (data "
               "or index).");
        for (const TableGrowth* table : catalogued) {
            if (!isWritten(table->name)) continue;
            const std::string named = labels(table->name);
            const std::string stem = named.substr(0, named.size() - 1);
            out += "tablegrowth_table_size_bytes" + stem + ",component=\"data\"} " +
                   std::to_string(table->catalog->dataBytes) + "\n";
            out += "tablegrowth_table_size_bytes" + stem + ",component=\"index\"} " +
                   std::to_string(table->catalog->indexBytes) + "\n";
        }
        const auto keyed = [&](const char* metric, const char* help, auto value) {
            family(out, metric, help);
            for (const TableGrowth* table : catalogued) {
                const std::optional<AutoIncrementKey>& key = table->catalog->key;
                if (!key || (!isWritten(table->name) && keyShareUsed(*key) < kKeyShareShown))
                    continue;
                const std::string named = labels(table->name);
                out += metric + named.substr(0, named.size() - 1) + ",column=\"" +
                       label(key->column) + "\"} " + std::to_string(value(*key)) + "\n";
            }
        };
        keyed("tablegrowth_table_auto_increment_next",
              "The value the table's auto-increment column gives its next row.",
              [](const AutoIncrementKey& key) { return key.next; });
        keyed("tablegrowth_table_auto_increment_max",
              "The largest value the type of the table's auto-increment column holds.",
              [](const AutoIncrementKey& key) { return key.maximum; });
        family(out, "tablegrowth_schema_size_bytes",
               "Size of the schema's base tables now, datastat included, as the server's catalog "
               "estimates it.");
        if (summary.totalBytes)
            out += "tablegrowth_schema_size_bytes{" + schemaLabels + "} " +
                   std::to_string(*summary.totalBytes) + "\n";
    }

    family(out, "tablegrowth_schema_rows",
           "Rows of the schema's tables at their last census, datastat and dropped tables aside.");
    out +=
        "tablegrowth_schema_rows{" + schemaLabels + "} " + std::to_string(summary.totalRows) + "\n";
    family(out, "tablegrowth_schema_tables",
           "Tables of the schema with records in the window, datastat and dropped tables aside.");
    out += "tablegrowth_schema_tables{" + schemaLabels + "} " + std::to_string(summary.tableCount) +
           "\n";

    family(out, "tablegrowth_window_census_span_seconds",
           "Time from the first to the last census day of the report's window.");
    if (!summary.censusDays.empty())
        out += "tablegrowth_window_census_span_seconds{" + schemaLabels + "} " +
               std::to_string(
                   std::chrono::seconds(summary.censusDays.back() - summary.censusDays.front())
                       .count()) +
               "\n";

    family(out, "tablegrowth_last_record_timestamp_seconds",
           "When the newest growth record of the schema was stored, in seconds since the Unix "
           "epoch.");
    if (summary.newestRecordAt > 0)
        out += "tablegrowth_last_record_timestamp_seconds{" + schemaLabels + "} " +
               std::to_string(summary.newestRecordAt) + "\n";

    // A dropped table is one event: when it was last seen, which the rules alert on once.
    family(out, "tablegrowth_table_dropped_last_seen_timestamp_seconds",
           "When a table the catalog shows dropped was last recorded, in seconds since the Unix "
           "epoch.");
    for (const TableGrowth& table : summary.tables) {
        if (!table.droppedAfter || !isWritten(table.name)) continue;
        out += "tablegrowth_table_dropped_last_seen_timestamp_seconds" + labels(table.name) + " " +
               std::to_string(table.lastCensus.storedAt) + "\n";
    }

    // One series for the schema's last census, whatever the number of tables it missed.
    family(out, "tablegrowth_census_tables_not_recorded",
           "Tables of the schema that exist (or may, where the catalog cannot tell) and that "
           "its last census did not record; the label tables names a few.");
    const std::vector<std::string> missing = notRecordedNames(summary);
    // The names are visible text already: a list for people, not keys.
    out += "tablegrowth_census_tables_not_recorded{" + schemaLabels + ",tables=\"" +
           prometheusLabel(namedFew(missing)) + "\"} " + std::to_string(missing.size()) + "\n";

    family(out, "tablegrowth_report_timestamp_seconds",
           "When the report wrote this file, in seconds since the Unix epoch.");
    out += "tablegrowth_report_timestamp_seconds{" + schemaLabels + "} " +
           std::to_string(options.madeAt) + "\n";
    return out;
}

}  // namespace tablegrowth
