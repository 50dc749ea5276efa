/*
 * Tests the number texts at the extremes of int64_t, along with the key share, chart range and
 * forecast texts built on them.
 */
#include "report/text/numbers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "report/text/capacity_notes.h"
#include "report/text/chart_scale.h"

namespace tablegrowth {
namespace {

TEST(Numbers, GroupedByThousands) {
    EXPECT_EQ(groupedNumber(0), "0");
    EXPECT_EQ(groupedNumber(999), "999");
    EXPECT_EQ(groupedNumber(1234567), "1,234,567");
    EXPECT_EQ(groupedNumber(-1200), "-1,200");
    EXPECT_EQ(signedNumber(1000), "+1,000");
    EXPECT_EQ(signedNumber(-5), "-5");
    EXPECT_EQ(signedNumber(0), "0");
    EXPECT_EQ(rowsText(1), "1 row");
    EXPECT_EQ(rowsText(0), "0 rows");
    EXPECT_EQ(rowsText(1234), "1,234 rows");
    EXPECT_EQ(tablesText(1), "1 table");
}

TEST(Numbers, CompactWhereSpaceIsShort) {
    EXPECT_EQ(compactNumber(999999), "999,999");
    EXPECT_EQ(compactNumber(1000000), "1.00 M");
    EXPECT_EQ(compactNumber(2992235), "2.99 M");
    EXPECT_EQ(compactNumber(12345678), "12.3 M");
    EXPECT_EQ(compactNumber(999999999), "1.00 G") << "rounds up into the next unit";
    EXPECT_EQ(compactNumber(-1500000), "-1.50 M");
    // The magnitude of INT64_MIN, about 9.223e18, scales to E.
    EXPECT_EQ(compactNumber(std::numeric_limits<std::int64_t>::min()), "-9.22 E");
    // Sizes in binary units.
    EXPECT_EQ(byteSize(1023), "1023 B");
    EXPECT_EQ(byteSize(16384), "16.0 KiB");
    EXPECT_EQ(byteSize(1048575), "1.00 MiB") << "rounds up into the next unit";
    EXPECT_EQ(byteSize(3LL << 30), "3.00 GiB");
    // INT64_MAX bytes is just under 8 EiB and rounds to "8.00 EiB".
    EXPECT_EQ(byteSize(std::numeric_limits<std::int64_t>::max()), "8.00 EiB");
}

TEST(SignedDecimal, GroupsThousandsAsTheOtherColumns) {
    EXPECT_EQ(signedDecimal(1234.5), "+1,234.5");
    // The .25 tie is rounded by printf, giving .2 here; the grouping does not change the decimals.
    EXPECT_EQ(signedDecimal(-1234567.25), "-1,234,567.2");
    // The integer part has three digits, so no comma appears.
    EXPECT_EQ(signedDecimal(999.94), "+999.9");
    // Negative values that round to zero lose their sign.
    EXPECT_EQ(signedDecimal(-0.04), "0.0");
}

TEST(ValueRange, SpansTheValuesThereWithoutOverflow) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_FALSE(valueRange({std::nullopt, std::nullopt}).has_value());
    const auto flat = valueRange({7, std::nullopt, 7});
    ASSERT_TRUE(flat.has_value());
    EXPECT_FALSE(flat->shareOf(7).has_value()) << "one value is no range";
    // The extremes lie 2^64 - 1 apart, more than int64_t holds, yet shareOf still gives 0, 1 and
    // about 0.5.
    const auto wide = valueRange({kMax, std::nullopt, kMin, 0});
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->low, kMin);
    EXPECT_EQ(wide->high, kMax);
    EXPECT_EQ(*wide->shareOf(kMin), 0.0L);
    EXPECT_EQ(*wide->shareOf(kMax), 1.0L);
    EXPECT_NEAR(static_cast<double>(*wide->shareOf(0)), 0.5, 1e-9);
}

}  // namespace
}  // namespace tablegrowth


namespace tablegrowth {
namespace {

// Per the cases, the share shows "100.0%" only once next passes maximum, and while any key is left
// the count left is named.
TEST(KeyShareText, NeverRoundsUpToFullWhileKeysAreLeft) {
    const struct {
        std::uint64_t next, maximum;
        const char* share;
        const char* left;
    } cases[] = {
        {200, 255, "78.0%", ""},
        {2000000001, 2147483647, "93.1%", ""},
        // 100,753 ids left of an INT: not "100.0%".
        {2147483647 - 100753 + 1, 2147483647, "99.995%", "100,753 left"},
        {2147483647, 2147483647, "99.99999995%", "1 left"},
        {2147483648, 2147483647, "100.0%", ""},  // every key used
        {18446744073709551615u, 18446744073709551615u, "99.999999999%", "1 left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        // The column name and type stay fixed; only next and maximum vary between cases.
        const AutoIncrementKey key{"id", "int(11)", c.next, c.maximum};
        EXPECT_EQ(keyShareText(key), c.share);
        EXPECT_EQ(keysLeftText(key), c.left);
    }
}

}  // namespace
}  // namespace tablegrowth

namespace tablegrowth {
namespace {

TEST(CapacityNotes, ForecastsWithinAYearToTheDay) {
    const Day last = *dayOfKey(261207);
    TableGrowth table;
    table.name = "orders";
    table.perDay = 1000;
    // 365 days after lastDay is the edge: the note appears there and not a day later.
    table.recordLimitOn = last + std::chrono::days(365);
    EXPECT_EQ(capacityNotes(table, last).size(), 1u) << "a year to the day is within it";
    table.recordLimitOn = last + std::chrono::days(366);
    EXPECT_TRUE(capacityNotes(table, last).empty());
}

}  // namespace
}  // namespace tablegrowth
