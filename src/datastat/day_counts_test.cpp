#include "datastat/day_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tablegrowth {
namespace {

TEST(DayCounts, KeepsTheLastRowOfANameAndFindsByName) {
    DayCounts counts;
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
    EXPECT_EQ(DayCounts{}.find("x"), std::nullopt);
}

// The name of table `i` of the test below: tables of a few prefixes, interleaved.
std::string tableName(int i) {
    std::string name = "t";
    name += std::to_string(i % 7);
    name += '_';
    name += std::to_string(i);
    return name;
}

TEST(DayCounts, TheLastRowOfANameWinsAmongManyRows) {
    // Enough rows that sorting them is not stable by accident (small ranges are sorted by
    // insertion, which keeps their order): every name comes eight times, interleaved, its
    // count rising, and only its last row may be kept.
    constexpr int kNames = 50;
    constexpr int kRounds = 8;
    DayCounts counts;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = kNames - 1; i >= 0; --i) counts.add(tableName(i), round * 1000 + i);
    }
    counts.seal();
    ASSERT_EQ(counts.size(), static_cast<size_t>(kNames));
    for (int i = 0; i < kNames; ++i) {
        EXPECT_EQ(counts.find(tableName(i)), (kRounds - 1) * 1000 + i) << i;
    }
}

}  // namespace
}  // namespace tablegrowth
