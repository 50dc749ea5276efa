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
        {2024, 3, 1, "240301", "240229"},    // leap year
        {2023, 3, 1, "230301", "230228"},
        {2100, 3, 1, "000301", "000228"},    // divisible by 100 only: not leap
        {2025, 1, 1, "250101", "241231"},    // New Year
        {2000, 1, 1, "000101", "991231"},
        {2024, 3, 31, "240331", "240330"},   // summer time starts in Europe
        {2024, 10, 27, "241027", "241026"},  // and ends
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
