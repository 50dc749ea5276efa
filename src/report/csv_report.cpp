/*
 * Turns a recorded History into CSV text: a header row, then one row per day that dayRows yields
 * for each table, with text fields passed through csvField and every line ending in CR LF.
 */
#include "report/csv_report.h"

#include "report/growth.h"

namespace tablegrowth {

// Returns the field unchanged unless it holds a comma, quote, CR or LF; then it wraps the field in
// quotes and doubles each inner quote, so say "hi" becomes "say ""hi""".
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

std::string csvReport(const History& history) {
    std::string out = "date,schema,table,rows,change,days\r\n";
    for (const auto& [name, table] : history.tables) {
        for (const DayRow& row : dayRows(table)) {
            out += dateText(row.day);
            out += ',';
            out += csvField(table.schema);
            out += ',';
            out += csvField(name);
            out += ',';
            out += std::to_string(row.rows);
            out += ',';
            // An absent change or days count leaves its cell empty, so every row keeps all six
            // columns.
            if (row.change) out += std::to_string(*row.change);
            out += ',';
            if (row.days) out += std::to_string(*row.days);
            out += "\r\n";
        }
    }
    return out;
}

}  // namespace tablegrowth
