#include "statistics/day_key.h"

#include <cstdio>

#include "console/local_clock.h"

namespace tablegrowth {

namespace {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

CivilDate dateOf(const LocalDateTime& moment) {
    return {moment.year, moment.month, moment.day};
}

}  // namespace

std::string dayKeyOf(CivilDate date) {
    // The modulo of a negative year would be negative; such dates are not reachable from the
    // clock, but the key keeps its six digits all the same.
    const int year = ((date.year % 100) + 100) % 100;
    char key[16];
    std::snprintf(key, sizeof key, "%02d%02d%02d", year, date.month, date.day);
    return key;
}

CivilDate dayBefore(CivilDate date) {
    if (date.day > 1) return {date.year, date.month, date.day - 1};
    if (date.month > 1) return {date.year, date.month - 1, daysInMonth(date.year, date.month - 1)};
    return {date.year - 1, 12, 31};
}

std::string TodayYYMMDD() {
    return dayKeyOf(dateOf(localNow()));
}

// Only the date is stepped back: the day keys carry no time of day, so a clock change on
// either day cannot move the result.
std::string YesterdayYYMMDD() {
    return dayKeyOf(dayBefore(dateOf(localNow())));
}

}  // namespace tablegrowth
