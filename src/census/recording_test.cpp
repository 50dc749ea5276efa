/*
 * Checks the map line's form and the saturating growth against fixed cases.
 */
#include "census/recording.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace tablegrowth {
namespace {

// Duplicates added before seal keep their later value (orders:3, items:5), and the multi-byte name
// sorts after the ASCII ones.
TEST(CountsLine, ListsNamesInByteOrder) {
    DayCounts read;
    for (const auto& [name, count] : std::vector<std::pair<std::string, std::int64_t>>{
             {"orders", 1}, {"items", 2}, {"orders", 3}, {"中文", 4}, {"items", 5}, {"a", 6}})
        read.add(name, count);
    read.seal();
    EXPECT_EQ(countsLine(read), "map[a:6 items:5 orders:3 中文:4]\n");
    EXPECT_EQ(countsLine({}), "map[]\n");
    EXPECT_EQ(countsLine({{"orders", 3}}), "map[orders:3]\n");
    // Byte order puts 'Z' (0x5A) before '_' (0x5F) before lowercase letters, and a name with a
    // space is printed as it is.
    EXPECT_EQ(countsLine({{"items", 10}, {"Zeta", -1}, {"中文", 2}, {"a b", 0}, {"_x", 7}}),
              "map[Zeta:-1 _x:7 a b:0 items:10 中文:2]\n");
}

// At the limits the result sticks, as in kMax - (-1) giving kMax, while -1 - kMax is exactly kMin
// and needs no clamp.
TEST(GrowthSince, IsTheDifferenceOrItsNearestValue) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::int64_t count, yesterday, growth;
    } cases[] = {
        {12, 10, 2},        {0, 5, -5},       {7, 0, 7},       {kMax, 0, kMax},
        {kMin, 0, kMin},    {kMax, -1, kMax}, {kMin, 1, kMin}, {kMax, kMin, kMax},
        {kMin, kMax, kMin}, {-1, kMax, kMin}, {kMax, kMax, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(growthSince(c.count, c.yesterday), c.growth) << c.count << " - " << c.yesterday;
    }
}

}  // namespace
}  // namespace tablegrowth
