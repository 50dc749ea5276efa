/*
 * Turns the report's counts, sizes, shares and table states into the short texts its forms print.
 * Integers go through grouped for their thousands commas. compactNumber and byteSize scale larger
 * values through scaledText to three significant digits. namedFew, incompleteText and
 * capacityNotes build sentences from these, passing table and column names through visibleText.
 * valueRange and ValueRange::shareOf place values on a chart's scale in long double, and the
 * summary form of capacityNotes gathers each table's notes with the record table's last.
 */
#include "report/text/figures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "report/growth/capacity.h"

#include "console/visible_text.h"

namespace tablegrowth {

namespace {

// `digits` (a sign in front of them, if any, is kept) with a comma between groups of three.
std::string grouped(std::string_view digits) {
    // Only one leading '-' or '+' is set apart, so "-1200" has start 1 and its four digits become
    // "1,200".
    const size_t start = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    std::string text(digits.substr(0, start));
    for (size_t i = start; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of digits to the end is a multiple of three,
        // never before the first: "1234567" gives "1,234,567".
        if (i > start && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

}  // namespace

std::string groupedNumber(std::int64_t number) {
    return grouped(std::to_string(number));
}

namespace {

// `size`, at least one of the first unit, in three significant digits of the largest unit it
// reaches, units `step` apart: "2.99 M", "12.3 MiB", "123 G"; `sign` in front.
template <std::size_t N>
std::string scaledText(long double size, long double step, const char* const (&units)[N],
                       const char* sign) {
    std::size_t unit = 0;
    // Steps up while the value would round to at least one of the next unit. The -0.5 makes
    // 1023.99 KiB print as "1.00 MiB" rather than "1024 KiB", and the last unit stops the loop
    // however large the value.
    while (size >= step - 0.5L && unit + 1 < N) {
        size /= step;
        ++unit;
    }
    char text[32];
    // The thresholds match each format's rounding, so 99.96 prints as "100" and 9.996 as "10.0",
    // always three significant digits.
    const char* format = size >= 99.95L   ? "%s%.0Lf %s"
                         : size >= 9.995L ? "%s%.1Lf %s"
                                          : "%s%.2Lf %s";
    std::snprintf(text, sizeof text, format, sign, size, units[unit]);
    return text;
}

}  // namespace

std::string byteSize(std::int64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    // Counts below 1024 are exact, so the value is divided once here before scaling starts at KiB.
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    return scaledText(static_cast<long double>(bytes) / 1024, 1024, kUnits, "");
}

std::string compactNumber(std::int64_t number) {
    // Negated in long double, so INT64_MIN becomes 9.22e18 instead of overflowing as an integer.
    const long double size = number < 0 ? -static_cast<long double>(number) : number;
    if (size < 1e6L) return groupedNumber(number);
    static const char* const kUnits[] = {"M", "G", "T", "P", "E"};
    // Dividing by a million first makes the units start at M, and the sign is printed apart from
    // the scaled magnitude.
    return scaledText(size / 1e6L, 1000, kUnits, number < 0 ? "-" : "");
}

std::string signedNumber(std::int64_t number) {
    // groupedNumber already writes '-' for a negative number, so only a positive one gets '+', and
    // zero gets no sign.
    std::string text = number > 0 ? "+" : "";
    text += groupedNumber(number);
    return text;
}

std::string rowsText(std::int64_t rows) {
    return groupedNumber(rows) + (rows == 1 ? " row" : " rows");
}

std::string tablesText(std::size_t tables) {
    return std::to_string(tables) + (tables == 1 ? " table" : " tables");
}

std::string namedFew(const std::vector<std::string>& names) {
    constexpr std::size_t kNamed = 3;
    std::string text;
    const std::size_t named = std::min(kNamed, names.size());
    for (std::size_t i = 0; i < named; ++i) {
        // " and " joins the last two names only when every name is listed. Otherwise commas run
        // throughout and the count of the rest follows, so four names give "a, b, c and 1 more".
        if (i > 0) text += i + 1 == named && named == names.size() ? " and " : ", ";
        text += visibleText(names[i]);
    }
    if (named < names.size()) text += " and " + std::to_string(names.size() - named) + " more";
    return text;
}

std::string incompleteText(const IncompleteDay& day) {
    // For example, two of seven missing gives "2 of 7 tables not recorded: a and b".
    return std::to_string(day.missing.size()) + " of " + tablesText(day.expected) +
           " not recorded: " + namedFew(day.missing);
}

std::string percentText(const std::optional<double>& percent) {
    if (!percent) return "";
    return signedDecimal(*percent) + "%";
}

std::string markOf(const TableGrowth& table, Day lastDay) {
    // The window's year is in the title: a day of that year is shown without it.
    const auto shortDate = [&](Day day) {
        const std::string date = dateText(day);
        // The first four characters are taken as the year. Within lastDay's year, the text from
        // its sixth character on is kept, such as "12-02".
        return date.substr(0, 4) == dateText(lastDay).substr(0, 4) ? date.substr(5) : date;
    };
    // The order decides a table's single mark: dropped comes before new, new before not recorded,
    // and shrinking applies only when none of these does.
    if (table.droppedAfter) return "dropped after " + shortDate(*table.droppedAfter);
    if (table.isNew) return "new";
    if (table.notRecordedSince) return "not recorded since " + shortDate(*table.notRecordedSince);
    if (table.change < 0) return "shrinking";
    return "";
}

std::string signedDecimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f", value);
    std::string shown = text;
    // Values that round to zero of either sign show as plain "0.0", since -0.04 first prints as
    // "-0.0".
    if (shown == "+0.0" || shown == "-0.0") return "0.0";
    // Thousands grouped as in the other columns: "+1,234.5".
    const size_t point = std::min(shown.find('.'), shown.size());
    return grouped(std::string_view(shown).substr(0, point)) + shown.substr(point);
}

std::optional<long double> ValueRange::shareOf(std::int64_t value) const {
    // In long double: the range of two 64-bit counts may not fit in 64 bits.
    const long double range = static_cast<long double>(high) - static_cast<long double>(low);
    // When all values are equal there is no share to give, so the result is nullopt instead of a
    // division by zero.
    if (range == 0) return std::nullopt;
    return (static_cast<long double>(value) - static_cast<long double>(low)) / range;
}

std::optional<ValueRange> valueRange(const std::vector<std::optional<std::int64_t>>& values) {
    std::optional<ValueRange> range;
    for (const auto& value : values) {
        if (!value) continue;
        // The first present value opens the range at itself; absent values are skipped, so
        // all-absent input leaves nullopt.
        if (!range) range = ValueRange{*value, *value};
        range->low = std::min(range->low, *value);
        range->high = std::max(range->high, *value);
    }
    return range;
}

std::vector<std::string> capacityNotes(const TableGrowth& table, Day lastDay) {
    std::vector<std::string> notes;
    // A forecast counts only if it falls on or before this day, kForecastDays after lastDay.
    const Day horizon = lastDay + std::chrono::days(kForecastDays);
    // The rate text is built only when a note needs it, with perDay rounded to the nearest whole
    // row.
    const auto rate = [&] {
        // Built in place: g++ 12 at -O3 warns falsely (-Wrestrict) on "+" + a string.
        std::string text = compactNumber(static_cast<std::int64_t>(std::llround(table.perDay)));
        text.insert(text.begin(), '+');
        return text;
    };
    const std::string name = visibleText(table.name);
    if (table.recordLimitOn && *table.recordLimitOn <= horizon) {
        notes.push_back(name + " reaches " + groupedNumber(kMostRecordedRows) +
                        " rows, the most datastat can record, around " +
                        dateText(*table.recordLimitOn) + " (at " + rate() + " a day)");
    }
    // Without catalog data or an auto-increment key, only the record-limit note, if any, is
    // returned.
    if (!table.catalog || !table.catalog->key) return notes;
    const AutoIncrementKey& key = *table.catalog->key;
    const double used = keyShareUsed(key);
    const bool runsOut = table.keyLimitOn && *table.keyLimitOn <= horizon;
    // A key note needs either a used share of at least kKeyShareShown or a run-out within the
    // horizon.
    if (used < kKeyShareShown && !runsOut) return notes;
    // The maximum is grouped from its own text rather than through groupedNumber, which takes
    // int64_t.
    std::string note = name + "." + visibleText(key.column) + " (" + visibleText(key.type) +
                       ") has used " + keyShareText(key) + " of its keys, up to " +
                       grouped(std::to_string(key.maximum));
    if (runsOut)
        note += "; at the table's growth they run out around " + dateText(*table.keyLimitOn) +
                " (at " + rate() + " a day)";
    notes.push_back(note);
    return notes;
}

std::vector<std::string> capacityNotes(const GrowthSummary& summary) {
    std::vector<std::string> notes;
    // Keeps each table's notes in their order, tables in summary order, and the record table's
    // notes last.
    const auto add = [&](const TableGrowth& table) {
        for (std::string& note : capacityNotes(table, summary.lastDay))
            notes.push_back(std::move(note));
    };
    for (const TableGrowth& table : summary.tables) add(table);
    if (summary.recordTable) add(*summary.recordTable);
    return notes;
}

std::string keyShareText(const AutoIncrementKey& key) {
    char share[32];
    // Shows one decimal, so a used share of 0.9313 gives "93.1%".
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * keyShareUsed(key));
    return share;
}

}  // namespace tablegrowth
