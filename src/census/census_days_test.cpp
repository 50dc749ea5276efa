#include "census/census_days.h"

#include <gtest/gtest.h>

#include "console/local_clock.h"

namespace tablegrowth {
namespace {

TEST(CensusDays, YesterdayIsTheCalendarDayBefore) {
    const struct {
        int year, month, day;
        const char* yesterdayKey;
    } cases[] = {
        {2024, 6, 24, "240623"},
        {2024, 3, 1, "240229"},   // leap year
        {2023, 3, 1, "230228"},
        {2100, 3, 1, "000228"},   // divisible by 100 only: not leap
        {2025, 1, 1, "241231"},   // New Year
        {2000, 1, 1, "991231"},
        {2024, 3, 31, "240330"},  // summer time starts in Europe
        {2024, 10, 27, "241026"}, // and ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(yesterdayKeyOf(dayOf(c.year, c.month, c.day)), c.yesterdayKey);
    }
}

TEST(CensusDays, TheClockKeysAreTodaysAndTheDayBefore) {
    // Asked again when midnight passed between the readings.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Day before = localToday();
        const std::string today = TodayYYMMDD();
        const std::string yesterday = YesterdayYYMMDD();
        if (localToday() != before) continue;
        EXPECT_EQ(today, dayKeyOf(before));
        EXPECT_EQ(yesterday, dayKeyOf(before - std::chrono::days(1)));
        return;
    }
    FAIL() << "the date kept changing";
}

}  // namespace
}  // namespace tablegrowth
