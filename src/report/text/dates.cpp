/*
 * Formats days and moments as fixed-width, zero-padded year-month-day text with snprintf. The
 * short form and the UTC form are built from dateText, so all of them share one date layout.
 */
#include "report/text/dates.h"

#include <chrono>
#include <cstdio>

namespace tablegrowth {

std::string dateText(Day day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string shortDateText(Day day, Day yearOf) {
    const std::string date = dateText(day);
    // Compares the four year digits as text; a day in yearOf's year loses its first five
    // characters, the year and its dash.
    return date.substr(0, 4) == dateText(yearOf).substr(0, 4) ? date.substr(5) : date;
}

std::string minuteText(const LocalDateTime& at) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", at.year, at.month, at.day,
                  at.hour, at.minute);
    return text;
}

std::string utcMinuteText(std::int64_t seconds) {
    const std::chrono::sys_seconds moment{std::chrono::seconds(seconds)};
    // Flooring puts a moment before the epoch on its own day, so the time of day stays between
    // 00:00 and 23:59.
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::hh_mm_ss time{moment - day};
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d UTC", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()));
    return dateText(day) + text;
}

}  // namespace tablegrowth
