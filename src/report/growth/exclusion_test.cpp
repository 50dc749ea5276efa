/*
 * Checks shell-pattern matching case by case, then checks that leaving tables out of a fixture
 * summary takes them out of the ranking, the record table and the not-recorded check, while the
 * totals stay as they were.
 */
#include "report/growth/exclusion.h"

#include <gtest/gtest.h>

#include "history_fixture.h"

namespace tablegrowth {
namespace {

TEST(MatchesPattern, TakesTheShellsWildcards) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"session*", "sessions", true},   {"session*", "user_sessions", false},
        {"*_log", "old_log", true},       {"cache_?", "cache_1", true},
        {"cache_?", "cache_12", false},   {"t[0-9]", "t7", true},
        {"t[!0-9]", "t7", false},         {"t[!0-9]", "tx", true},
        {"a\\*", "a*", true},             {"a\\*", "ab", false},
        {"[", "[", true},                 {"客户*", "客户表", true},
        {"orders", "orders", true},       {"orders", "Orders", false},
    };
    // Streams the pattern and the name on failure, so the failing case can be seen.
    for (const auto& c : cases)
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(LeaveOut, TakesTablesOutOfTheRankingAndTheCheckButNotTheTotals) {
    GrowthSummary summary = summarize(testing::fixtureHistory());
    const auto totals = summary.totalRows;
    // The two patterns take out two tables in all: old_log and the datastat record table, as the
    // checks below show.
    EXPECT_EQ(leaveOut(summary, {"old_*", "datastat"}), 2u);
    EXPECT_EQ(tableNamed(summary, "old_log"), nullptr);
    EXPECT_FALSE(summary.recordTable.has_value());
    EXPECT_TRUE(notRecordedNames(summary).empty()) << "out of the check";
    EXPECT_EQ(summary.totalRows, totals);
    // An empty pattern list returns at once with nothing left out.
    EXPECT_EQ(leaveOut(summary, {}), 0u);
}

}  // namespace
}  // namespace tablegrowth
