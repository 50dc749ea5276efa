#include "report/growth/growth.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "report/forms/terminal_report.h"
#include "report/growth/capacity.h"
#include "report/text/capacity_notes.h"
#include "report/text/chart_scale.h"
#include "report/text/dates.h"
#include "report/text/marks.h"

namespace tablegrowth {
namespace {

Day day(int key) {
    return *dayOfKey(key);
}

// A week with a missed day (the 4th), two runs on the 7th, a table that appears, one that is
// dropped and one that shrinks.
History week() {
    HistoryBuilder builder("shop", day(261201), day(261207));
    std::int64_t id = 0;
    auto add = [&](const char* name, std::int64_t count, int key) {
        ++id;
        builder.add({.id = id,
                     .schema = "shop",
                     .name = name,
                     .comment = std::string("comment of ") + name,
                     .count = count,
                     .day = day(key),
                     .storedAt = 1000 + id});
    };
    for (int key : {261201, 261202, 261203, 261205, 261206, 261207}) {
        add("orders", 100 + (key - 261201) * 10, key);
        if (key <= 261205) add("gone", 500, key);
        add("shrinking", 50 - (key - 261201), key);
        if (key >= 261205) add("fresh", 7, key);
    }
    add("orders", 300, 261207);  // the day's later run wins
    add("orders", 999, 261130);  // before the window
    return builder.finish();
}

TEST(Summarize, ComparesEachTablesStartWithItsLastRecord) {
    const GrowthSummary summary = summarize(week());
    ASSERT_EQ(summary.censusDays.size(), 6u);
    EXPECT_EQ(summary.schema, "shop");
    ASSERT_EQ(summary.tables.size(), 4u);
    // The biggest change first, whichever its sign; "gone", not recorded since the 5th, keeps
    // its last count and ranks by its recorded change alone.
    const struct {
        const char* name;
        std::int64_t before, now, change;
        bool isNew;
        std::optional<Day> notRecordedSince;
        double perDay;
    } expected[] = {
        {"orders", 100, 300, 200, false, std::nullopt, 200.0 / 6},
        {"fresh", 0, 7, 7, true, std::nullopt, 7.0 / 4},  // since the census before it
        {"shrinking", 50, 44, -6, false, std::nullopt, -1.0},
        {"gone", 500, 500, 0, false, day(261205), 0.0},
    };
    for (size_t i = 0; i < 4; ++i) {
        const TableGrowth& table = summary.tables[i];
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.name, expected[i].name);
        EXPECT_EQ(table.rowsBefore, expected[i].before);
        EXPECT_EQ(table.rowsNow, expected[i].now);
        EXPECT_EQ(table.change, expected[i].change);
        EXPECT_EQ(table.marks.has(Mark::New), expected[i].isNew);
        EXPECT_EQ(table.notRecordedSince, expected[i].notRecordedSince);
        EXPECT_DOUBLE_EQ(table.perDay, expected[i].perDay);
    }
    EXPECT_DOUBLE_EQ(*summary.tables[0].percent, 200.0);
    EXPECT_FALSE(summary.tables[1].percent.has_value());
    // Without the catalog, "gone", which the censuses of the 6th and the 7th went without
    // while they recorded the others, is taken for gone: out of the totals and of the tables
    // the last census missed, named once, by the census that first went without it.
    EXPECT_TRUE(summary.tables[3].marks.has(Mark::Gone));
    EXPECT_EQ(markOf(summary.tables[3], day(261207)),
              "not recorded since 12-05 (dropped or renamed?)");
    EXPECT_EQ(summary.totalRows, 300 + 7 + 44);
    EXPECT_EQ(summary.totalChange, 200 + 7 - 6);
    EXPECT_EQ(summary.tables[1].daily, (std::vector<std::optional<std::int64_t>>{
                                           std::nullopt, std::nullopt, std::nullopt, 7, 7, 7}));
    EXPECT_EQ(summary.dailyTotals[3], 140 + 500 + 46 + 7);  // the 5th, its last day
    EXPECT_EQ(summary.dailyTotals.back(), 300 + 7 + 44);
    EXPECT_TRUE(notRecordedNames(summary).empty());
    ASSERT_EQ(summary.incompleteDays.size(), 1u);
    EXPECT_EQ(summary.incompleteDays[0].day, day(261206));
    EXPECT_EQ(summary.incompleteDays[0].missing, std::vector<std::string>{"gone"});
    EXPECT_EQ(summary.incompleteDays[0].expected, 4u);
    EXPECT_EQ(summary.tableCount, 3u);
    EXPECT_FALSE(summary.knowsTablesNow);
    // Missed by the last census alone, a table is not recorded, no more: it may be back.
    HistoryBuilder shorter("shop", day(261201), day(261206));
    for (const auto& [name, table] : week().tables)
        for (const DayCount& record : table.days)
            if (record.day <= day(261206))
                shorter.add({.id = record.storedAt, .schema = "shop", .name = name,
                             .count = record.count, .day = record.day,
                             .storedAt = record.storedAt});
    const GrowthSummary missedOnce = summarize(shorter.finish());
    const auto gone = std::find_if(missedOnce.tables.begin(), missedOnce.tables.end(),
                                   [](const TableGrowth& t) { return t.name == "gone"; });
    ASSERT_NE(gone, missedOnce.tables.end());
    EXPECT_FALSE(gone->marks.has(Mark::Gone));
    EXPECT_EQ(notRecordedNames(missedOnce), std::vector<std::string>{"gone"});
    EXPECT_EQ(missedOnce.tableCount, 4u);
}

TEST(Summarize, ATableTheCatalogNoLongerListsIsDroppedNotMissed) {
    History history = week();
    history.tablesNow = CatalogTables{{"orders", {}}, {"fresh", {}}, {"shrinking", {}}};
    const GrowthSummary summary = summarize(history);
    EXPECT_TRUE(summary.knowsTablesNow);
    ASSERT_EQ(summary.tables.size(), 4u);
    const TableGrowth& gone = summary.tables[0];  // its loss is the biggest change
    EXPECT_EQ(gone.name, "gone");
    EXPECT_EQ(gone.droppedAfter, day(261205));
    EXPECT_FALSE(gone.notRecordedSince.has_value());
    EXPECT_EQ(gone.rowsBefore, 500);
    EXPECT_EQ(gone.rowsNow, 0);
    EXPECT_EQ(gone.change, -500);
    EXPECT_DOUBLE_EQ(gone.perDay, -500.0 / 5);  // gone by the census of the 6th
    EXPECT_EQ(markOf(gone, day(261207)), "dropped after 12-05");
    // It leaves the totals, the count of tables and the day totals after its last record, and
    // the census that found it gone was complete.
    EXPECT_EQ(summary.tableCount, 3u);
    EXPECT_EQ(summary.totalRows, 300 + 7 + 44);
    EXPECT_EQ(summary.totalChange, 200 + 7 - 6 - 500);
    EXPECT_EQ(summary.dailyTotals[3], 140 + 500 + 46 + 7);  // the 5th, its last day
    EXPECT_EQ(summary.dailyTotals.back(), 300 + 7 + 44);
    EXPECT_TRUE(summary.incompleteDays.empty());

    // A table that still exists and was not recorded stays missed, and is named.
    (*history.tablesNow)["gone"];
    const GrowthSummary missed = summarize(history);
    ASSERT_EQ(missed.incompleteDays.size(), 1u);
    EXPECT_EQ(incompleteText(missed.incompleteDays[0]), "1 of 4 tables not recorded: gone");

    // A table the catalog lists and no census recorded (a new table whose count failed, and
    // the tables after it) makes the last census incomplete too, and is named with the others.
    (*history.tablesNow)["arrived"];
    const GrowthSummary stopped = summarize(history);
    EXPECT_EQ(stopped.neverRecorded, std::vector<std::string>{"arrived"});
    EXPECT_EQ(notRecordedNames(stopped), (std::vector<std::string>{"arrived", "gone"}));
    ASSERT_EQ(stopped.incompleteDays.size(), 2u);
    EXPECT_EQ(stopped.incompleteDays[1].day, day(261207));
    EXPECT_EQ(incompleteText(stopped.incompleteDays[1]), "1 of 4 tables not recorded: arrived");
    (*history.tablesNow).erase("gone");
    const GrowthSummary alone = summarize(history);
    ASSERT_EQ(alone.incompleteDays.size(), 1u);
    EXPECT_EQ(incompleteText(alone.incompleteDays[0]), "1 of 4 tables not recorded: arrived");
}

TEST(IncompleteText, NamesAFewThenCountsTheRest) {
    const auto text = [](std::vector<std::string> missing) {
        return incompleteText({.day = day(261207), .expected = 9, .missing = std::move(missing)});
    };
    EXPECT_EQ(text({"a", "b"}), "2 of 9 tables not recorded: a and b");
    EXPECT_EQ(text({"a", "b", "c"}), "3 of 9 tables not recorded: a, b and c");
    EXPECT_EQ(text({"a", "b", "c", "d", "e"}), "5 of 9 tables not recorded: a, b, c and 2 more");
    EXPECT_EQ(text({"evil\x1b[2J"}), "1 of 9 tables not recorded: evil\\x1b[2J");
}

TEST(Summarize, StartsFromTheLastRecordBeforeTheWindowAndSetsDatastatApart) {
    HistoryBuilder builder("shop", day(261201), day(261207));
    std::int64_t id = 0;
    auto add = [&](const char* name, std::int64_t count, const char* key,
                   const char* schema = "shop") {
        ++id;
        builder.add(
            {.id = id, .schema = schema, .name = name, .count = count, .day = *dayOfKey(key)});
    };
    add("items", 70, "261120");
    add("items", 80, "261125");  // the last record before the window
    add("items", 95, "261203");
    add("datastat", 10, "261203");
    add("items", 5000, "261203", "copy");  // another schema's
    const History history = builder.finish();
    EXPECT_EQ(history.otherSchemasRecords, 1);
    const GrowthSummary summary = summarize(history);
    ASSERT_EQ(summary.tables.size(), 1u);
    const TableGrowth& items = summary.tables[0];
    EXPECT_FALSE(items.marks.has(Mark::New)) << "recorded before the window";
    EXPECT_EQ(items.rowsBefore, 80);
    EXPECT_EQ(items.change, 15);
    EXPECT_DOUBLE_EQ(items.perDay, 15.0 / 8);
    ASSERT_TRUE(summary.recordTable.has_value());
    EXPECT_EQ(summary.recordTable->rowsNow, 10);
    EXPECT_EQ(summary.totalRows, 95) << "datastat is not counted in the totals";
}

TEST(Summarize, ExtremeCountsNeitherOverflowNorTurnTheirSign) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    HistoryBuilder builder("shop", day(261201), day(261202));
    std::int64_t id = 0;
    auto add = [&](const char* name, std::int64_t count, const char* key) {
        builder.add(
            {.id = ++id, .schema = "shop", .name = name, .count = count, .day = *dayOfKey(key)});
    };
    add("huge", -5'000'000'000'000'000'000, "261201");
    add("huge", 5'000'000'000'000'000'000, "261202");
    add("negative", -10, "261201");
    add("negative", -5, "261202");
    add("edge", kMin, "261201");
    add("edge", kMax, "261202");
    const GrowthSummary summary = summarize(builder.finish());
    for (const TableGrowth& table : summary.tables) {
        SCOPED_TRACE(table.name);
        EXPECT_GT(table.change, 0) << "each grew";
        EXPECT_GT(*table.percent, 0.0);
        EXPECT_EQ(table.daily.size(), 2u);
    }
    EXPECT_EQ(summary.tables[0].change, kMax) << "saturated, not wrapped";
    EXPECT_EQ(sparkline(summary.tables[0].daily), "▁█");
    EXPECT_EQ(summary.totalChange, kMax);
}

TEST(DayRows, ChangeAndDaysSinceThePreviousRecord) {
    const History history = week();
    const GrowthSummary summary = summarize(history);
    const std::vector<DayRow> rows = dayRows(*tableNamed(summary, "orders"));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_FALSE(rows[0].change.has_value());
    EXPECT_EQ(*rows[3].change, 20);  // over the missed day
    EXPECT_EQ(*rows[3].days, 2);
    EXPECT_EQ(rows[5].rows, 300);
    EXPECT_EQ(history.newestRecordAt, 1000 + 20);  // the last record of the window
}

TEST(HistoryBuilder, TheRecordWithTheHighestIdWinsWhateverTheOrderOfTheRows) {
    // The query asks for no order: a day's later run may arrive first.
    HistoryBuilder builder("shop", day(261201), day(261207));
    auto add = [&](std::int64_t id, std::int64_t count, const char* comment, int key = 261207) {
        builder.add({.id = id,
                     .schema = "shop",
                     .name = "orders",
                     .comment = comment,
                     .count = count,
                     .day = day(key),
                     .storedAt = 1000 + id});
    };
    add(9, 300, "newest");
    add(4, 100, "older");
    add(2, 50, "oldest");
    // Earlier days after later ones, and a day's runs in either order.
    add(1, 20, "", 261203);
    add(3, 40, "", 261205);
    add(0, 10, "", 261203);
    const History history = builder.finish();
    const TableHistory& orders = history.tables.at("orders");
    ASSERT_EQ(orders.days.size(), 3u);
    EXPECT_EQ(orders.days[0].day, day(261203));
    EXPECT_EQ(orders.days[0].count, 20);
    EXPECT_EQ(orders.days[1].count, 40);
    EXPECT_EQ(orders.days[2].count, 300);
    EXPECT_EQ(recordOn(orders, day(261207))->count, 300);
    EXPECT_EQ(recordOn(orders, day(261204)), nullptr);
    EXPECT_EQ(orders.comment, "newest");
    EXPECT_EQ(history.newestRecordAt, 1009);
}

TEST(HistoryBuilder, RecordsNoCensusStoredAreLeftOutAndCounted) {
    // Laid by a login that may insert into datastat: a time in the future, and names that
    // are no table of the schema, in any order.
    const CatalogTables tablesNow{{"orders", {}}, {"late", {}}, {"datastat", {}}};
    HistoryBuilder builder("shop", day(261201), day(261207),
                           {.tablesNow = &tablesNow, .mostGoneNames = 3, .storedNoLaterThan = 5000});
    std::int64_t id = 0;
    auto add = [&](const std::string& name, std::int64_t storedAt, int key = 261207) {
        builder.add({.id = ++id, .schema = "shop", .name = name, .count = 1, .day = day(key),
                     .storedAt = storedAt});
    };
    add("orders", 4000);
    add("orders", 253402300799);  // 9999-12-31 23:59:59
    add("late", 99999);
    for (const char* name : {"made_9", "made_2", "made_7", "made_1", "made_8", "made_3"})
        add(name, 3000);
    add("made_9", 3000, 261206);  // a name left out stays out, and counts once
    add("made_1", 3000, 261206);
    // Before the window: a gone name kept has its record; one dropped long ago takes no place.
    add("made_2", 2000, 261130);
    add("dropped_long_ago", 2000, 261130);
    const History history = builder.finish();
    EXPECT_EQ(history.futureRecords, 2);
    EXPECT_EQ(history.latestFutureName, "orders");
    EXPECT_EQ(history.latestFutureAt, 253402300799);
    EXPECT_EQ(history.newestRecordAt, 4000) << "a record from the future is not the newest";
    std::vector<std::string> kept;
    for (const auto& [name, table] : history.tables) kept.push_back(name);
    EXPECT_EQ(kept, (std::vector<std::string>{"late", "made_1", "made_2", "made_3", "orders"}));
    EXPECT_EQ(history.tables.at("orders").days.back().count, 1) << "its count is kept";
    EXPECT_EQ(history.tables.at("made_1").days.size(), 2u);
    EXPECT_TRUE(history.tables.at("made_2").before.has_value());
    EXPECT_EQ(history.goneNamesLeftOut, 3u);  // made_7, made_8, made_9
}

TEST(DateText, IsTheIsoDate) {
    EXPECT_EQ(dateText(day(240229)), "2024-02-29");
    EXPECT_EQ(dateText(day(90105)), "2009-01-05");
}

TEST(Summarize, ForecastsTheDayATableOrItsKeyReachesItsLimit) {
    HistoryBuilder builder("shop", day(261201), day(261210));
    std::int64_t id = 0;
    for (int key = 261201; key <= 261210; ++key) {
        const std::int64_t n = key - 261201;
        builder.add({.id = ++id, .schema = "shop", .name = "orders",
                     .count = 2'000'000'000 + n * 1'200'000, .day = day(key)});
        // Shrank once: its rows added tell nothing of its keys used.
        builder.add({.id = ++id, .schema = "shop", .name = "log",
                     .count = n == 5 ? 10 : 1000 + n * 100, .day = day(key)});
    }
    History history = builder.finish();
    history.tablesNow = CatalogTables{
        {"orders", {.dataBytes = 0, .indexBytes = 0,
                    .key = AutoIncrementKey{"id", "int(11)", 2'010'800'001, 2147483647}}},
        {"log", {.dataBytes = 0, .indexBytes = 0,
                 .key = AutoIncrementKey{"id", "smallint(6)", 30000, 32767}}}};
    const GrowthSummary summary = summarize(history);
    ASSERT_EQ(summary.tables.size(), 2u);
    const TableGrowth& orders = summary.tables[0];
    // 136,683,647 rows left at 1.2 M a day: 114 days (113.9 rounded up) after its last record.
    EXPECT_EQ(orders.recordLimitOn, day(261210) + std::chrono::days(114));
    // Its key, 1,200,000 a day too, has 136,683,647 values left as well.
    EXPECT_EQ(orders.keyLimitOn, day(261210) + std::chrono::days(114));
    EXPECT_EQ(capacityNotes(orders, day(261210)),
              (std::vector<std::string>{
                  "orders reaches 2,147,483,647 rows, the most datastat can record, around "
                  "2027-04-03 (at +1.20 M a day)",
                  "orders.id (int(11)) has used 93.6% of its keys, up to 2,147,483,647; at the "
                  "table's growth they run out around 2027-04-03 (at +1.20 M a day)"}));
    const TableGrowth& log = summary.tables[1];
    EXPECT_FALSE(log.keyLimitOn.has_value()) << "it shrank in the window";
    EXPECT_FALSE(log.recordLimitOn.has_value()) << "more than a century away";
    EXPECT_EQ(capacityNotes(log, day(261210)),
              std::vector<std::string>{
                  "log.id (smallint(6)) has used 91.6% of its keys, up to 32,767"});
    // Beyond a year the date is known but not shown.
    EXPECT_TRUE(capacityNotes(orders, day(261210) - std::chrono::days(kForecastDays)).size() == 1);
}

}  // namespace
}  // namespace tablegrowth
