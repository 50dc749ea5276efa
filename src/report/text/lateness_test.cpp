/*
 * Checks when a census counts as late and how its age is written, in whole hours up to 48 and in
 * whole days past that.
 */
#include "report/text/lateness.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(LateCensusNote, OnlyPastTheMaximumAgeAndInWholeHours) {
    const LocalDateTime newest{2026, 11, 25, 0, 30, 5};
    const struct {
        std::int64_t age, maxAgeHours;
        const char* note;  // null: not late
    } cases[] = {
        {36 * 3600, 36, nullptr},  // exactly the maximum is not late yet
        {36 * 3600 + 1, 36, "no census since 2026-11-25 00:30, 36 hours ago"},
        {31 * 3600 + 59 * 60, 24, "no census since 2026-11-25 00:30, 31 hours ago"},
        {3600 + 1, 1, "no census since 2026-11-25 00:30, 1 hour ago"},
        {48 * 3600 + 3599, 36, "no census since 2026-11-25 00:30, 48 hours ago"},
        {49 * 3600, 36, "no census since 2026-11-25 00:30, 2 days ago"},
        {978 * 3600, 36, "no census since 2026-11-25 00:30, 40 days ago"},
        {10, 36, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        // The store time is fixed, so only the age varies from case to case.
        constexpr std::int64_t kStoredAt = 1795000000;
        Freshness freshness = freshnessOf(kStoredAt, kStoredAt + c.age, c.maxAgeHours);
        freshness.newestLocal = newest;  // whatever the time zone the test runs in
        const auto note = lateCensusNote(freshness);
        if (!c.note) {
            // gtest evaluates the streamed message only on failure, which is when a note exists,
            // so it prints the unexpected text.
            EXPECT_FALSE(note.has_value()) << *note;
        } else {
            // ASSERT ends the test before *note would read an empty optional.
            ASSERT_TRUE(note.has_value());
            EXPECT_EQ(*note, c.note);
        }
    }
}

}  // namespace
}  // namespace tablegrowth
