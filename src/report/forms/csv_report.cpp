#include "report/forms/csv_report.h"

#include "report/growth/growth.h"
#include "report/text/dates.h"

namespace tablegrowth {

std::string csvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string spreadsheetSafe(std::string_view field) {
    // A spreadsheet takes a field that starts so for a formula; the quote makes it text.
    const bool formula = !field.empty() &&
                         std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
    // Appended rather than concatenated: g++ 12 at -O3 takes "'" + text for an overlap.
    std::string safe = formula ? "'" : "";
    safe += field;
    return safe;
}

namespace {

constexpr std::string_view kHeader = "date,schema,table,rows,change,days\r\n";

// The lines of one table, oldest first.
std::string csvLines(const TableGrowth& table, NameForm names) {
    std::string out;
    for (const DayRow& row : dayRows(table)) {
        out += dateText(row.day);
        out += ',';
        out += csvField(spreadsheetSafe(shownName(table.schema, names)));
        out += ',';
        out += csvField(spreadsheetSafe(shownName(table.name, names)));
        out += ',';
        out += std::to_string(row.rows);
        out += ',';
        if (row.change) out += std::to_string(*row.change);
        out += ',';
        if (row.days) out += std::to_string(*row.days);
        out += "\r\n";
    }
    return out;
}

}  // namespace

std::string csvReport(const GrowthSummary& summary, NameForm names) {
    std::string out(kHeader);
    for (const TableGrowth* table : tablesByName(summary)) out += csvLines(*table, names);
    return out;
}

std::string csvTableReport(const TableGrowth* table, NameForm names) {
    std::string out(kHeader);
    if (table) out += csvLines(*table, names);
    return out;
}

}  // namespace tablegrowth
