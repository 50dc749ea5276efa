/*
 * Checks the defaults of an empty census section, one section read in full, and a set of refused
 * sections, each of whose messages must name its setting.
 */
#include "census/census_settings.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(CensusSettings, WithoutASectionTheCensusWaitsFiveMinutesAndCountsWhole) {
    // An empty Census has every text empty, so each field keeps its default.
    const auto settings = censusSettingsFrom({});
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->lockWaitSeconds, 300u);
    EXPECT_FALSE(settings->countInRangesFrom.has_value());
    EXPECT_EQ(settings->rangeRows, 100000);
    EXPECT_FALSE(settings->yielding.has_value());
}

TEST(CensusSettings, EachIsReadOrRefusedByName) {
    // yield_status is left out here, so the default Threads_running must appear in the yielding
    // read.
    const auto given = censusSettingsFrom({.LockWaitTimeout = "server",
                                           .CountInRangesFrom = "5000000",
                                           .RangeRows = "20000",
                                           .YieldAbove = "40",
                                           .YieldMostSeconds = "120"});
    ASSERT_TRUE(given.has_value()) << given.error().message;
    // The word server leaves lockWaitSeconds empty rather than holding a number.
    EXPECT_FALSE(given->lockWaitSeconds.has_value()) << "the server's own";
    EXPECT_EQ(given->countInRangesFrom, 5000000);
    EXPECT_EQ(given->rangeRows, 20000);
    ASSERT_TRUE(given->yielding.has_value());
    EXPECT_EQ(given->yielding->status, "Threads_running");
    EXPECT_EQ(given->yielding->above, 40);
    EXPECT_EQ(given->yielding->mostSeconds, 120u);

    // A null message checks only that the section is refused and that its message starts with
    // "census."; the full text is pinned only where one is given.
    const struct {
        Census census;
        const char* message;
    } refused[] = {
        {{.LockWaitTimeout = "0"},
         "census.lock_wait_timeout must be a whole number of seconds from 1 to 31536000, or "
         "server, not \"0\""},
        {{.LockWaitTimeout = "5m"}, nullptr},
        {{.CountInRangesFrom = "-1"}, nullptr},
        {{.RangeRows = "999"},
         "census.range_rows must be a whole number of rows from 1000 to 100000000, not \"999\""},
        {{.YieldStatus = "Threads_running"},
         "census.yield_status and census.yield_most_seconds need census.yield_above, the value "
         "the census waits below"},
        {{.YieldStatus = "Threads_running' OR 1", .YieldAbove = "4"}, nullptr},
        {{.YieldAbove = "4", .YieldMostSeconds = "86401"}, nullptr},
    };
    for (const auto& c : refused) {
        const auto settings = censusSettingsFrom(c.census);
        ASSERT_FALSE(settings.has_value());
        if (c.message) {
            EXPECT_EQ(settings.error().message, c.message);
        }
        // Every refusal, including yield_status given without yield_above, must name a setting
        // under census.
        EXPECT_TRUE(settings.error().message.starts_with("census.")) << settings.error().message;
    }
}

}  // namespace
}  // namespace tablegrowth
