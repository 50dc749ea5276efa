#include "census/census_days.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(CensusDays, TodayAndTheCalendarDayBefore) {
    const struct {
        int year, month, day;
        const char* todayKey;
        const char* yesterdayKey;
    } cases[] = {
        {2024, 6, 24, "240624", "240623"},
        {2009, 1, 5, "090105", "090104"},
        {2024, 3, 1, "240301", "240229"},  // leap year
        {2023, 3, 1, "230301", "230228"},
        {2000, 3, 1, "000301", "000229"},  // divisible by 400: leap
        {2100, 3, 1, "000301", "000228"},  // divisible by 100 only: not leap
        {2025, 1, 1, "250101", "241231"},  // New Year
        {2000, 1, 1, "000101", "991231"},
        {2010, 1, 1, "100101", "091231"},
        {2109, 12, 31, "091231", "091230"},
        {2024, 5, 1, "240501", "240430"},
        {2024, 8, 1, "240801", "240731"},
        {2024, 3, 31, "240331", "240330"},   // summer time starts in Europe
        {2024, 10, 27, "241027", "241026"},  // and ends
        {2024, 11, 4, "241104", "241103"},   // the day after it ends in the US
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        const Day today = dayOf(c.year, c.month, c.day);
        EXPECT_EQ(TodayYYMMDD(today), c.todayKey);
        EXPECT_EQ(YesterdayYYMMDD(today), c.yesterdayKey);
    }
}

}  // namespace
}  // namespace tablegrowth
