/*
 * Tests the day-key codec: formatting with zero padding and the century dropped, reading back from
 * the number or from its digits, and refusing keys that name no date or are not plain numbers.
 */
#include "datastat/day_key.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(DayKey, SixDigitsOfTheDateEachZeroPadded) {
    EXPECT_EQ(dayKeyOf(dayOf(2024, 6, 24)), "240624");
    EXPECT_EQ(dayKeyOf(dayOf(2009, 1, 5)), "090105");
    EXPECT_EQ(dayKeyOf(dayOf(2000, 1, 1)), "000101");
    EXPECT_EQ(dayKeyOf(dayOf(2109, 12, 31)), "091231");  // the year modulo 100
}

TEST(DayKey, ReadBackAsTheNumberTheTableHoldsOrAsItsDigits) {
    const Day day = dayOf(2009, 1, 5);
    EXPECT_EQ(dayKeyNumber(day), 90105);
    EXPECT_EQ(dayOfKey(90105), day);
    EXPECT_EQ(dayOfKey("090105"), day);
    EXPECT_EQ(dayOfKey(dayKeyNumber(dayOf(2099, 12, 31))), dayOf(2099, 12, 31));
    // 230229 fails because 2023 has no 29 February, and 240100 because day 0 does not exist.
    for (const std::int64_t key : {230229, 0, 1000000, -1, 241301, 240100})
        EXPECT_FALSE(dayOfKey(key).has_value()) << key;
    for (const char* key : {"", "24O624", "240624 ", "-90105"})
        EXPECT_FALSE(dayOfKey(std::string_view(key)).has_value()) << key;
}

}  // namespace
}  // namespace tablegrowth
