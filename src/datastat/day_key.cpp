/*
 * Converts between calendar days and six-digit day keys. dayKeyOf formats the year modulo 100, the
 * month and the day. dayKeyNumber reads that text back as an integer. dayOfKey splits a number
 * into 20yy, month and day and refuses dates that do not exist. Its text form first requires
 * from_chars to consume the whole string.
 */
#include "datastat/day_key.h"

#include <charconv>
#include <cstdio>

namespace tablegrowth {

std::string dayKeyOf(Day day) {
    const std::chrono::year_month_day date(day);
    // The modulo of a year before 0 would be negative; the key keeps its six digits.
    const int year = (static_cast<int>(date.year()) % 100 + 100) % 100;
    char key[16];
    std::snprintf(key, sizeof key, "%02d%02u%02u", year, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return key;
}

std::int64_t dayKeyNumber(Day day) {
    const std::string key = dayKeyOf(day);
    std::int64_t number = 0;
    std::from_chars(key.data(), key.data() + key.size(), number);
    return number;
}

std::optional<Day> dayOfKey(std::int64_t key) {
    // A negative number or one of more than six digits cannot be a key. 0 passes here, but month 0
    // then fails ok().
    if (key < 0 || key > 999999) return std::nullopt;
    const std::chrono::year_month_day date{
        std::chrono::year(2000 + static_cast<int>(key / 10000)),
        std::chrono::month(static_cast<unsigned>(key / 100 % 100)),
        std::chrono::day(static_cast<unsigned>(key % 100))};
    if (!date.ok()) return std::nullopt;
    return Day(date);
}

std::optional<Day> dayOfKey(std::string_view key) {
    std::int64_t number = 0;
    const char* end = key.data() + key.size();
    const auto [stop, error] = std::from_chars(key.data(), end, number);
    // A trailing character such as the space in "240624 " stops from_chars short and is refused.
    // "-90105" parses, then fails the range check.
    if (key.empty() || error != std::errc() || stop != end) return std::nullopt;
    return dayOfKey(number);
}

Day dayOf(int year, int month, int day) {
    return Day(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
               std::chrono::day(static_cast<unsigned>(day)));
}

}  // namespace tablegrowth
