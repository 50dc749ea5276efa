/*
 * Tests the pure parts of the growth table without a server. Those parts are YesterdayCounts
 * lookups with later rows replacing earlier ones, the order of countsLine, growthSince at the
 * limits of a signed 64-bit value, and the cutting and replacing done by storableComment, each
 * checked against a table of cases.
 */
#include "statistics/growth_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace tablegrowth {
namespace {

// "order" checks that a prefix of a stored name is not found, and the last check shows that a
// default-constructed, unsealed set finds nothing.
TEST(YesterdayCounts, KeepsTheLastRowOfANameAndFindsByName) {
    YesterdayCounts counts;
    for (const auto& [name, count] : std::vector<std::pair<std::string, std::int64_t>>{
             {"orders", 1}, {"items", 2}, {"orders", 3}, {"中文", 4}, {"items", 5}, {"a", 6}})
        counts.add(name, count);
    counts.seal();
    EXPECT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts.find("orders"), 3);
    EXPECT_EQ(counts.find("items"), 5);
    EXPECT_EQ(counts.find("中文"), 4);
    EXPECT_EQ(counts.find("order"), std::nullopt);
    EXPECT_EQ(counts.find(""), std::nullopt);
    EXPECT_EQ(countsLine(counts), "map[a:6 items:5 orders:3 中文:4]\n");
    EXPECT_EQ(YesterdayCounts{}.find("x"), std::nullopt);
}

TEST(CountsLine, ListsNamesInByteOrder) {
    // Byte order puts "Zeta" (0x5A) before "_x" (0x5F) before the lowercase names, and the
    // multi-byte "中文" after all ASCII.
    EXPECT_EQ(countsLine({}), "map[]\n");
    EXPECT_EQ(countsLine({{"orders", 3}}), "map[orders:3]\n");
    EXPECT_EQ(countsLine({{"items", 10}, {"Zeta", -1}, {"中文", 2}, {"a b", 0}, {"_x", 7}}),
              "map[Zeta:-1 _x:7 a b:0 items:10 中文:2]\n");
}

TEST(GrowthSince, IsTheDifferenceOrItsNearestValue) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // {-1, kMax, kMin} is the one case at the edge that does not overflow: -1 - kMax is exactly
    // kMin.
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

// "表" is three bytes, so chinese64 is 192 bytes, and the cut after 64 of them shows the limit is
// in characters.
TEST(StorableComment, KeepsSixtyFourCharactersTheTableCanHold) {
    const std::string sixtyFour(64, 'c');
    std::string chinese64;
    for (int i = 0; i < 64; ++i) chinese64 += "表";
    const struct {
        const char* name;
        std::string comment;
        std::string stored;
    } cases[] = {
        {"empty", "", ""},
        {"short", "订单表 orders", "订单表 orders"},
        {"exactly 64", sixtyFour, sixtyFour},
        {"longer ASCII is cut", sixtyFour + "more", sixtyFour},
        {"cut by characters, not bytes", chinese64 + "尾", chinese64},
        {"outside the BMP becomes ?", "a😀b𝄞", "a?b?"},
        {"a character outside the BMP counts as one", std::string(63, 'x') + "😀😀",
         std::string(63, 'x') + "?"},
        {"invalid bytes become ?",
         "a\xFF"
         "b\xE4\xB8",
         "a?b??"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storableComment(c.comment), c.stored) << c.name;
    }
}

}  // namespace
}  // namespace tablegrowth
