/*
 * Formats the report's figures as text. groupedNumber puts commas between digit groups, and
 * signedNumber adds a "+" to it. percentText wraps signedDecimal, which groups a one-decimal value
 * the same way. markOf picks a table's mark.
 */
#include "report/figures.h"

#include <cstdio>

namespace tablegrowth {

std::string groupedNumber(std::int64_t number) {
    const std::string digits = std::to_string(number);
    const size_t start = digits[0] == '-' ? 1 : 0;
    std::string grouped = digits.substr(0, start);
    for (size_t i = start; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it, with the
        // sign left out of the count: in -1200 the '2' has three digits after it, giving -1,200.
        if (i > start && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string signedNumber(std::int64_t number) {
    // Zero gets no plus sign, so it shows as "0".
    std::string text = number > 0 ? "+" : "";
    text += groupedNumber(number);
    return text;
}

std::string percentText(const std::optional<double>& percent) {
    if (!percent) return "";
    return signedDecimal(*percent) + "%";
}

std::string markOf(const TableGrowth& table, Day lastDay) {
    // The checks run in order, so a new table is marked "new" even when it is also unrecorded or
    // shrinking.
    if (table.isNew) return "new";
    if (table.notRecordedSince) {
        // The window's year is in the title: a day of that year is shown without it.
        const std::string date = dateText(*table.notRecordedSince);
        // The first four characters of each date text are compared; when they match, the first
        // five, the year and its dash, are dropped.
        const bool sameYear = date.substr(0, 4) == dateText(lastDay).substr(0, 4);
        return "not recorded since " + (sameYear ? date.substr(5) : date);
    }
    if (table.change < 0) return "shrinking";
    return "";
}

std::string signedDecimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f", value);
    std::string shown = text;
    // A value that rounds to zero, such as -0.04, would print with a sign, so it is shown unsigned
    // instead.
    if (shown == "+0.0" || shown == "-0.0") return "0.0";
    // Thousands grouped as in the other columns: "+1,234.5".
    const size_t point = shown.find('.');
    std::string grouped = shown.substr(0, 1);
    const std::string digits =
        shown.substr(1, point == std::string::npos ? std::string::npos : point - 1);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    if (point != std::string::npos) grouped += shown.substr(point);
    return grouped;
}

}  // namespace tablegrowth
