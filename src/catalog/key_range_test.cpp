/*
 * Checks integerMaximum against a table of type strings and the maximum each should give, across
 * display widths, upper case, zerofill and two types that are not integers.
 */
#include "catalog/key_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tablegrowth {
namespace {

TEST(IntegerMaximum, FollowsTheTypeAndItsSign) {
    const struct {
        std::string_view type;
        std::optional<std::uint64_t> maximum;
    } cases[] = {
        {"tinyint(4)", 127},
        {"tinyint(3) unsigned", 255},
        {"smallint(6)", 32767},
        {"smallint unsigned", 65535},
        {"mediumint(9)", 8388607},
        {"mediumint(8) unsigned zerofill", 16777215},
        {"int(11)", 2147483647},
        {"INT", 2147483647},
        {"int(10) unsigned", 4294967295},
        {"bigint(20)", 9223372036854775807},
        {"bigint(20) unsigned", 18446744073709551615u},
        {"double", std::nullopt},
        {"interval", std::nullopt},
    };
    // Each failure is labelled with its type string, so one wrong row is told apart from the rest.
    for (const auto& c : cases) EXPECT_EQ(integerMaximum(c.type), c.maximum) << c.type;
}

}  // namespace
}  // namespace tablegrowth
