/*
 * Formats numbers for the report. groupedDigits puts thousands commas into a decimal text, and the
 * integer, decimal, count and list texts build on it. compactNumber and byteSize scale large
 * values through scaledText to three significant digits, rounding up into the next unit where the
 * value would show as a full step.
 */
#include "report/text/numbers.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "console/visible_text.h"

namespace tablegrowth {

std::string groupedDigits(std::string_view digits) {
    // Works on text, so values beyond int64_t, such as an unsigned 64-bit maximum, group as well.
    // Only one leading sign is set apart.
    const size_t start = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    std::string text(digits.substr(0, start));
    for (size_t i = start; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of digits to the end is a multiple of three,
        // never before the first: "-1200" gives "-1,200".
        if (i > start && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string groupedNumber(std::int64_t number) {
    return groupedDigits(std::to_string(number));
}

namespace {

// `size`, at least one of the first unit, in three significant digits of the largest unit it
// reaches, units `step` apart: "2.99 M", "12.3 MiB", "123 G"; `sign` in front.
template <std::size_t N>
std::string scaledText(long double size, long double step, const char* const (&units)[N],
                       const char* sign) {
    std::size_t unit = 0;
    // The -0.5 moves 999.7 thousand up to "1.00" of the next unit instead of printing "1000". The
    // last unit ends the loop.
    while (size >= step - 0.5L && unit + 1 < N) {
        size /= step;
        ++unit;
    }
    char text[32];
    // The thresholds match each format's rounding, so the text keeps three significant digits:
    // 99.96 gives "100", 9.996 gives "10.0".
    const char* format = size >= 99.95L   ? "%s%.0Lf %s"
                         : size >= 9.995L ? "%s%.1Lf %s"
                                          : "%s%.2Lf %s";
    std::snprintf(text, sizeof text, format, sign, size, units[unit]);
    return text;
}

}  // namespace

std::string byteSize(std::int64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    return scaledText(static_cast<long double>(bytes) / 1024, 1024, kUnits, "");
}

std::string compactNumber(std::int64_t number) {
    // The magnitude is taken in long double so INT64_MIN does not overflow when negated.
    const long double size = number < 0 ? -static_cast<long double>(number) : number;
    if (size < 1e6L) return groupedNumber(number);
    static const char* const kUnits[] = {"M", "G", "T", "P", "E"};
    return scaledText(size / 1e6L, 1000, kUnits, number < 0 ? "-" : "");
}

std::string signedNumber(std::int64_t number) {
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
        // " and " joins the last two names only when all are listed; otherwise "a, b, c" is
        // followed by " and N more".
        if (i > 0) text += i + 1 == named && named == names.size() ? " and " : ", ";
        text += visibleText(names[i]);
    }
    if (named < names.size()) text += " and " + std::to_string(names.size() - named) + " more";
    return text;
}

std::string percentText(const std::optional<double>& percent) {
    if (!percent) return "";
    return signedDecimal(*percent) + "%";
}

std::string signedDecimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f", value);
    std::string shown = text;
    // Either signed zero from rounding, such as -0.04, is shown as "0.0".
    if (shown == "+0.0" || shown == "-0.0") return "0.0";
    // Thousands grouped as in the other columns: "+1,234.5".
    const size_t point = std::min(shown.find('.'), shown.size());
    return groupedDigits(std::string_view(shown).substr(0, point)) + shown.substr(point);
}

}  // namespace tablegrowth
