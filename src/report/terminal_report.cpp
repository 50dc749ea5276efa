#include "report/terminal_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "report/display_width.h"

namespace tablegrowth {

namespace {

const char* const kGreen = "\x1b[32m";
const char* const kRed = "\x1b[31m";
const char* const kPlain = "\x1b[0m";

// A table of text cells, written with each column as wide as its widest cell.
struct Columns {
    std::vector<bool> alignRight;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<const char*>> colours;  // per cell, null for none

    std::string text() const {
        std::vector<std::size_t> widths(alignRight.size(), 0);
        for (const auto& row : rows)
            for (size_t i = 0; i < row.size(); ++i)
                widths[i] = std::max(widths[i], displayWidth(row[i]));
        std::string out;
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            for (size_t i = 0; i < rows[r].size(); ++i) {
                if (i > 0) line += "  ";
                const bool last = i + 1 == rows[r].size();
                std::string cell = last && !alignRight[i]
                                       ? rows[r][i]
                                       : padded(rows[r][i], widths[i], alignRight[i]);
                const char* colour = colours[r][i];
                if (colour && !rows[r][i].empty()) cell = std::string(colour) + cell + kPlain;
                line += cell;
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
        return out;
    }
};

}  // namespace

std::string percentText(const std::optional<double>& percent) {
    if (!percent) return "";
    return signedDecimal(*percent) + "%";
}

std::string markOf(const TableGrowth& table) {
    if (table.isNew) return "new";
    if (table.isDropped) return "dropped";
    if (table.change < 0) return "shrinking";
    return "";
}

std::string signedDecimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f", value);
    std::string shown = text;
    if (shown == "+0.0" || shown == "-0.0") shown = "0.0";
    return shown;
}

std::string sparkline(const std::vector<std::optional<std::int64_t>>& daily) {
    static const char* const kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
    std::optional<std::int64_t> low, high;
    for (const auto& count : daily) {
        if (!count) continue;
        low = low ? std::min(*low, *count) : *count;
        high = high ? std::max(*high, *count) : *count;
    }
    std::string line;
    for (const auto& count : daily) {
        if (!count) {
            line += ' ';
            continue;
        }
        const double range = static_cast<double>(*high - *low);
        const int level =
            range == 0 ? 0
                       : static_cast<int>(static_cast<double>(*count - *low) * 7.0 / range + 0.5);
        line += kBlocks[level];
    }
    return line;
}

std::string terminalReport(const GrowthSummary& summary, const std::string& schema, std::size_t top,
                           bool colour) {
    const std::string name = summary.schema.empty() ? schema : summary.schema;
    const auto days = (summary.lastDay - summary.firstDay).count() + 1;
    std::string out = name + ": " + dateText(summary.firstDay) + " to " +
                      dateText(summary.lastDay) + " (" + std::to_string(days) + " days, " +
                      std::to_string(summary.censusDays.size()) + " with a census)";
    if (summary.tables.empty()) return out + ", no growth records\n";
    out += ", " + std::to_string(summary.tables.size()) + " tables, " +
           groupedNumber(summary.totalRows) + " rows (" + signedNumber(summary.totalChange) + ")\n";

    Columns columns;
    columns.alignRight = {false, true, true, true, true, false, false};
    columns.rows.push_back({"table", "rows", "change", "per day", "%", "trend", ""});
    columns.colours.push_back(std::vector<const char*>(7, nullptr));
    for (size_t i = 0; i < summary.tables.size() && i < top; ++i) {
        const TableGrowth& table = summary.tables[i];
        columns.rows.push_back({table.name, groupedNumber(table.rowsNow),
                                signedNumber(table.change), signedDecimal(table.perDay),
                                percentText(table.percent), sparkline(table.daily), markOf(table)});
        const char* change = !colour            ? nullptr
                             : table.change > 0 ? kGreen
                             : table.change < 0 ? kRed
                                                : nullptr;
        columns.colours.push_back({nullptr, nullptr, change, change, change, nullptr, nullptr});
    }
    out += columns.text();
    return out;
}

std::string tableDayReport(const History& history, const TableHistory* table,
                           const std::string& schema, const std::string& name) {
    const std::string window = dateText(history.firstDay) + " to " + dateText(history.lastDay);
    if (!table) return schema + "." + name + ": no growth records from " + window + "\n";
    std::string out = table->schema + "." + name + ": " + window + "\n";
    Columns columns;
    columns.alignRight = {false, true, true, true};
    columns.rows.push_back({"date", "rows", "change", "days"});
    columns.colours.push_back(std::vector<const char*>(4, nullptr));
    for (const DayRow& row : dayRows(*table)) {
        columns.rows.push_back({dateText(row.day), groupedNumber(row.rows),
                                row.change ? signedNumber(*row.change) : "",
                                row.days ? std::to_string(*row.days) : ""});
        columns.colours.push_back(std::vector<const char*>(4, nullptr));
    }
    out += columns.text();
    return out;
}

}  // namespace tablegrowth
