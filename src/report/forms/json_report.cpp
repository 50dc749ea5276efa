/*
 * Writes the growth summary as one JSON document by joining strings. jsonReport lays out the
 * schema, the window, the totals and the incomplete census days, then calls tableObject once per
 * table and once more for the datastat table. tableObject writes every field of a TableGrowth,
 * using number, integerOrNull and dateOrNull for values that may be missing. Each name and comment
 * passes through shownName, then validUtf8, then jsonString, so the output stays UTF-8 with quotes
 * and control bytes escaped.
 */
#include "report/forms/json_report.h"

#include <cmath>
#include <cstdio>

#include "report/growth/capacity.h"
#include "report/text/dates.h"

namespace tablegrowth {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

// JSON has no NaN or infinity, so those become null. %.6g keeps six significant digits, so
// 0.78039215 prints as 0.780392, and it may switch to exponent form such as 1.5e+07, which JSON
// accepts.
std::string number(double value) {
    if (!std::isfinite(value)) return "null";
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Appended piece by piece here and below: g++ 12 at -O3 warns falsely (-Wrestrict) on a
// short literal followed by "+" and a string.
std::string dateOrNull(const std::optional<Day>& day) {
    if (!day) return "null";
    std::string text(1, '"');
    text += dateText(*day);
    text += '"';
    return text;
}

std::string integerOrNull(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "null";
}

std::string tableObject(const TableGrowth& table, NameForm names) {
    // shownName applies the NameForm first, then validUtf8 rewrites bytes that are not UTF-8.
    // jsonString escapes last because it copies high bytes as they are.
    const auto text = [&](const std::string& value) {
        return jsonString(validUtf8(shownName(value, names)));
    };
    const bool shrinking = table.marks.has(Mark::Shrinking);
    std::string out = "{\"name\":" + text(table.name) + ",\"comment\":" + text(table.comment) +
                      ",\"rows\":" + std::to_string(table.rowsNow) +
                      ",\"rows_before\":" + std::to_string(table.rowsBefore) +
                      ",\"change\":" + std::to_string(table.change) +
                      ",\"per_day\":" + number(table.perDay) +
                      ",\"percent\":" + (table.percent ? number(*table.percent) : "null") +
                      ",\"last_change\":" + integerOrNull(table.lastChange) +
                      ",\"new\":" + (table.marks.has(Mark::New) ? "true" : "false") +
                      ",\"shrinking\":" + (shrinking ? "true" : "false") +
                      ",\"dropped_after\":" + dateOrNull(table.droppedAfter) +
                      ",\"not_recorded_since\":" + dateOrNull(table.notRecordedSince) +
                      ",\"daily\":[";
    // One entry per census day, null where the table has no count that day; the fixture's dropped
    // table gives [500,500,null].
    for (size_t i = 0; i < table.daily.size(); ++i) {
        if (i > 0) out += ',';
        out += integerOrNull(table.daily[i]);
    }
    out += "],\"size\":";
    if (table.catalog) {
        out += "{\"data_bytes\":" + std::to_string(table.catalog->dataBytes) +
               ",\"index_bytes\":" + std::to_string(table.catalog->indexBytes) + "}";
    } else {
        out += "null";
    }
    out += ",\"key\":";
    // The key object needs both a catalog entry and an auto-increment key, so a catalogued table
    // without a key still writes null.
    if (table.catalog && table.catalog->key) {
        const AutoIncrementKey& key = *table.catalog->key;
        out += "{\"column\":" + text(key.column) + ",\"type\":" + text(key.type) +
               ",\"next\":" + std::to_string(key.next) +
               ",\"maximum\":" + std::to_string(key.maximum) +
               ",\"used\":" + number(keyShareUsed(key)) +
               ",\"runs_out_around\":" + dateOrNull(table.keyLimitOn) + "}";
    } else {
        out += "null";
    }
    return out + ",\"reaches_record_limit_around\":" + dateOrNull(table.recordLimitOn) + "}";
}

}  // namespace

// Line feeds separate the top-level sections and each table starts on its own line, while the
// whole stays one object ending in a line feed.
std::string jsonReport(const GrowthSummary& summary, std::int64_t madeAt, NameForm names) {
    // last_record_at is null unless newestRecordAt is positive. days counts both ends of the
    // window, so a window from the first to the fourth day of a month gives 3 + 1 = 4.
    std::string out = "{\"schema\":" + jsonString(validUtf8(shownName(summary.schema, names))) +
                      ",\"made_at\":" + std::to_string(madeAt) + ",\"last_record_at\":" +
                      (summary.newestRecordAt > 0 ? std::to_string(summary.newestRecordAt)
                                                  : "null") +
                      ",\n\"window\":{\"first_day\":\"" + dateText(summary.firstDay) +
                      "\",\"last_day\":\"" + dateText(summary.lastDay) + "\",\"days\":" +
                      std::to_string((summary.lastDay - summary.firstDay).count() + 1) +
                      ",\"census_days\":[";
    for (size_t i = 0; i < summary.censusDays.size(); ++i)
        out += std::string(i > 0 ? "," : "") + "\"" + dateText(summary.censusDays[i]) + "\"";
    out += "]},\n\"totals\":{\"tables\":" + std::to_string(summary.tableCount) +
           ",\"rows\":" + std::to_string(summary.totalRows) +
           ",\"change\":" + std::to_string(summary.totalChange) + ",\"size_bytes\":" +
           integerOrNull(summary.totalBytes) + "},\n\"incomplete_census_days\":[";
    for (size_t i = 0; i < summary.incompleteDays.size(); ++i) {
        const IncompleteDay& day = summary.incompleteDays[i];
        out += std::string(i > 0 ? "," : "") + "{\"day\":\"" + dateText(day.day) +
               "\",\"expected\":" + std::to_string(day.expected) + ",\"missing\":[";
        for (size_t j = 0; j < day.missing.size(); ++j) {
            if (j > 0) out += ',';
            out += jsonString(validUtf8(shownName(day.missing[j], names)));
        }
        out += "]}";
    }
    out += "],\n\"tables\":[";
    for (size_t i = 0; i < summary.tables.size(); ++i)
        out += std::string(i > 0 ? ",\n" : "\n") + tableObject(summary.tables[i], names);
    // datastat is a full table object when the summary has a record table, and null otherwise.
    out += "],\n\"datastat\":" +
           (summary.recordTable ? tableObject(*summary.recordTable, names) : "null") + "}\n";
    return out;
}

}  // namespace tablegrowth
