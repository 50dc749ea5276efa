/*
 * Tests summarize, dayRows, HistoryBuilder, dateText and the number formatters against small,
 * hand-built histories of schema "shop". week() builds a shared fixture, and several tests trace
 * its counts and ids into exact expected values.
 */
#include "report/growth.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

// Keys are YYMMDD integers, so 240229 is 2024-02-29 and 90105 is 2009-01-05. The optional from
// dayOfKey is dereferenced unchecked, so every key given here must name a real day.
Day day(int key) {
    return *dayOfKey(key);
}

// A week with a missed day (the 4th), two runs on the 7th, a table that appears, one that is
// dropped and one that shrinks.
History week() {
    HistoryBuilder builder(day(261201), day(261207));
    std::int64_t id = 0;
    // Each call takes the next id and a storedAt of 1000 + id, so a later call always wins over an
    // earlier one on the same table and day.
    auto add = [&](const char* name, std::int64_t count, int key) {
        ++id;
        builder.add({.id = id,
                     .schema = "shop",
                     .name = name,
                     .comment = std::string("comment of ") + name,
                     .count = count,
                     .dayKey = std::to_string(key),
                     .storedAt = 1000 + id});
    };
    // 261204 is left out, which leaves six census days with a gap of two between the 3rd and the
    // 5th.
    for (int key : {261201, 261202, 261203, 261205, 261206, 261207}) {
        // Ten rows a day since the 1st: 100, 110, 120, 140, 150, 160 on the six census days.
        add("orders", 100 + (key - 261201) * 10, key);
        add("gone", 500, key <= 261205 ? key : 0);  // day key 0 names no day: left out
        add("shrinking", 50 - (key - 261201), key);
        if (key >= 261205) add("fresh", 7, key);
    }
    // With id 22 it replaces the 160 stored on the 7th, making orders' last count 300.
    add("orders", 300, 261207);  // the day's later run wins
    // With id 23 it becomes orders' record before the window and updates nothing about the window,
    // including newestRecordAt.
    add("orders", 999, 261130);  // before the window
    return builder.finish();
}

TEST(Summarize, ComparesTheFirstAndLastCensusDaysOfTheWindow) {
    const GrowthSummary summary = summarize(week());
    ASSERT_EQ(summary.censusDays.size(), 6u);
    EXPECT_EQ(summary.schema, "shop");
    ASSERT_EQ(summary.tables.size(), 4u);
    // The order in which summarize is expected to list the four tables, with each one's counts at
    // the first and last census days.
    const struct {
        const char* name;
        std::int64_t before, now, change;
        bool isNew, isDropped;
    } expected[] = {
        {"orders", 100, 300, 200, false, false},
        {"fresh", 0, 7, 7, true, false},
        {"shrinking", 50, 44, -6, false, false},
        {"gone", 500, 0, -500, false, true},
    };
    for (size_t i = 0; i < 4; ++i) {
        const TableGrowth& table = summary.tables[i];
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.name, expected[i].name);
        EXPECT_EQ(table.rowsBefore, expected[i].before);
        EXPECT_EQ(table.rowsNow, expected[i].now);
        EXPECT_EQ(table.change, expected[i].change);
        EXPECT_EQ(table.isNew, expected[i].isNew);
        EXPECT_EQ(table.isDropped, expected[i].isDropped);
        // The rate is spread over the 6 days from the window's first day to its last: 200 / 6 for
        // orders.
        EXPECT_DOUBLE_EQ(table.perDay, static_cast<double>(expected[i].change) / 6.0);
    }
    EXPECT_DOUBLE_EQ(*summary.tables[0].percent, 200.0);
    EXPECT_FALSE(summary.tables[1].percent.has_value());
    // 300 + 7 + 44, since the dropped table counts 0 now.
    EXPECT_EQ(summary.totalRows, 351);
    EXPECT_EQ(summary.totalChange, 200 + 7 - 6 - 500);
    // fresh has no record on the first three census days, so those entries are empty rather than
    // 0.
    EXPECT_EQ(summary.tables[1].daily, (std::vector<std::optional<std::int64_t>>{
                                           std::nullopt, std::nullopt, std::nullopt, 7, 7, 7}));
    EXPECT_EQ(summary.dailyTotals.back(), 300 + 7 + 44);
}

TEST(DayRows, ChangeAndDaysSinceThePreviousRecord) {
    const History history = week();
    const std::vector<DayRow> rows = dayRows(history.tables.at("orders"));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_FALSE(rows[0].change.has_value());
    EXPECT_EQ(*rows[3].change, 20);  // over the missed day
    EXPECT_EQ(*rows[3].days, 2);
    EXPECT_EQ(rows[5].rows, 300);
    // 22 is the id of the last in-window record; id 23 is earlier than the window and is not
    // counted.
    EXPECT_EQ(history.newestRecordAt, 1000 + 22);  // the last record of the window
}

TEST(HistoryBuilder, TheRecordWithTheHighestIdWinsWhateverTheOrderOfTheRows) {
    // The query asks for no order: a day's later run may arrive first.
    HistoryBuilder builder(day(261201), day(261207));
    auto add = [&](std::int64_t id, std::int64_t count, const char* comment) {
        builder.add({.id = id,
                     .schema = "shop",
                     .name = "orders",
                     .comment = comment,
                     .count = count,
                     .dayKey = "261207",
                     .storedAt = 1000 + id});
    };
    add(9, 300, "newest");
    add(4, 100, "older");
    add(2, 50, "oldest");
    const History history = builder.finish();
    const TableHistory& orders = history.tables.at("orders");
    // Ids 9, 4 and 2 all fall on the same day, and only the highest one's count and comment
    // survive.
    EXPECT_EQ(orders.counts.at(day(261207)), 300);
    EXPECT_EQ(orders.comment, "newest");
    EXPECT_EQ(history.newestRecordAt, 1009);
}

TEST(DateText, IsTheIsoDate) {
    EXPECT_EQ(dateText(day(240229)), "2024-02-29");
    EXPECT_EQ(dateText(day(90105)), "2009-01-05");
}

TEST(Numbers, GroupedByThousands) {
    EXPECT_EQ(groupedNumber(0), "0");
    EXPECT_EQ(groupedNumber(999), "999");
    EXPECT_EQ(groupedNumber(1234567), "1,234,567");
    EXPECT_EQ(groupedNumber(-1200), "-1,200");
    EXPECT_EQ(signedNumber(1000), "+1,000");
    EXPECT_EQ(signedNumber(-5), "-5");
    // Zero takes no sign, while positive values get a plus.
    EXPECT_EQ(signedNumber(0), "0");
}

}  // namespace
}  // namespace tablegrowth
