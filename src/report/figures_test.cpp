/*
 * Checks the thousands grouping and signs of the number formatters, including zero, negative
 * numbers and a decimal that rounds to zero.
 */
#include "report/figures.h"

#include <gtest/gtest.h>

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
}

TEST(SignedDecimal, GroupsThousandsAsTheOtherColumns) {
    EXPECT_EQ(signedDecimal(1234.5), "+1,234.5");
    EXPECT_EQ(signedDecimal(-1234567.25), "-1,234,567.2");
    EXPECT_EQ(signedDecimal(999.94), "+999.9");
    // -0.04 prints as "-0.0", and signedDecimal then drops the sign.
    EXPECT_EQ(signedDecimal(-0.04), "0.0");
}

}  // namespace
}  // namespace tablegrowth
