// The census's run over tables and records held in memory: what it stores and prints, and
// where it stops.

#include "census/census.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "memory_census_store.h"

namespace tablegrowth {
namespace {

// The local day every run in this file is taken on. Yesterday's key is then 261216, the day the
// earlier records are filed under.
constexpr std::string_view kToday = "261217";

// What one run gives back: the result of takeCensus and every printed line joined in order.
struct CensusRun {
    std::expected<void, Error> result;
    std::string printed;
};

// Runs takeCensus on the store's own schema with today as kToday, collecting the printed lines
// into the returned CensusRun. Names default to the one-line form used when output is not a
// terminal.
CensusRun census(testing::MemoryCensusStore& store, NameForm names = NameForm::OneLine) {
    CensusRun run;
    run.result = takeCensus(store, store.schema, *dayOfKey(kToday), names,
                            [&](std::string_view line) { run.printed += line; });
    return run;
}

TEST(Census, TableLineShowsTheCountTwice) {
    EXPECT_EQ(tableLine("240624", "items", 12), "240624-items : [12] \t:12\n");
    EXPECT_EQ(tableLine("090105", "数据", 0), "090105-数据 : [0] \t:0\n");
}

TEST(Census, RecordsEachTableWithItsGrowthSinceYesterday) {
    testing::MemoryCensusStore store;
    store.tables = {{"orders", "订单", 130}, {"fresh", "", 9}, {"items", "", 40}};
    // orders has two records under yesterday. The later one, 100, is the one read, so orders grows
    // by 130 - 100 = 30.
    store.recordEarlier("orders", 999, *dayOfKey(261216));  // replaced by the later run
    store.recordEarlier("orders", 100, *dayOfKey(261216));
    store.recordEarlier("items", 50, *dayOfKey(261216));
    store.recordEarlier("items", 1, *dayOfKey(261215));  // not yesterday
    store.recordEarlier("gone", 7, *dayOfKey(261216));  // dropped since
    const CensusRun run = census(store);
    ASSERT_TRUE(run.result.has_value()) << run.result.error().message;
    // The first line lists yesterday's counts in name order, including gone, which has no table
    // now; only today's tables get a line of their own.
    EXPECT_EQ(run.printed,
              "map[gone:7 items:50 orders:100]\n"
              "261217-orders : [130] \t:130\n"
              "261217-fresh : [9] \t:9\n"
              "261217-items : [40] \t:40\n");
    // Five earlier records plus three new ones, so the new ones are records 5 to 7.
    ASSERT_EQ(store.records.size(), 8u);
    const struct {
        const char* name;
        const char* comment;
        std::int64_t count, growth;
    } expected[] = {
        {"orders", "订单", 130, 30},
        {"fresh", "", 9, 9},  // new: grown from nothing
        {"items", "", 40, -10},
    };
    // items shrank from 50 to 40, giving a growth of -10; fresh had no count yesterday and grows
    // by its whole 9.
    for (std::size_t i = 0; i < 3; ++i) {
        const GrowthRecord& record = store.records[5 + i];
        SCOPED_TRACE(record.name);
        EXPECT_EQ(record.name, expected[i].name);
        EXPECT_EQ(record.schema, "shop");
        EXPECT_EQ(record.comment, expected[i].comment);
        EXPECT_EQ(record.count, expected[i].count);
        EXPECT_EQ(record.growth, expected[i].growth);
        EXPECT_EQ(record.day, *dayOfKey(kToday));
        EXPECT_EQ(record.storedAt, 0) << "the server's moment of the insert";
    }
    EXPECT_TRUE(store.closed);
}

TEST(Census, AFirstRunMakesDatastatAndPrintsAnEmptyMap) {
    testing::MemoryCensusStore store;
    store.tables = {{"orders", "", 3}};
    const CensusRun run = census(store);
    ASSERT_TRUE(run.result.has_value()) << run.result.error().message;
    EXPECT_TRUE(store.hasGrowthTable);
    // Even with no earlier records, yesterday's map is printed, as map[].
    EXPECT_EQ(run.printed, "map[]\n261217-orders : [3] \t:3\n");
    ASSERT_EQ(store.records.size(), 1u);
    EXPECT_EQ(store.records[0].growth, 3);
}

TEST(Census, AFailedCountEndsTheRunAndKeepsWhatCameBefore) {
    testing::MemoryCensusStore store;
    store.tables = {{"orders", "", 3}, {"broken", "", 5}, {"items", "", 8}};
    store.failingCount = "broken";
    // The count of broken fails with an error other than a lock wait timeout, so the run stops at
    // once and items is never counted.
    const CensusRun run = census(store);
    ASSERT_FALSE(run.result.has_value());
    EXPECT_EQ(run.result.error().message, "Error 1030 (HY000): Got error 1 from storage engine");
    EXPECT_EQ(run.printed, "map[]\n261217-orders : [3] \t:3\n");
    ASSERT_EQ(store.records.size(), 1u);
    EXPECT_EQ(store.records[0].name, "orders");
    EXPECT_FALSE(store.closed) << "left open for the caller to end the process with";
}

TEST(Census, ATableLockedElsewhereIsTriedAgainAfterTheOthersThenGoesWithoutARecord) {
    // locked is how many counts of busy fail with the lock wait error. With 1, the retry after the
    // other tables succeeds and busy comes last; with 2, the retry fails too and busy gets no
    // record.
    for (const int locked : {1, 2}) {
        SCOPED_TRACE(locked);
        testing::MemoryCensusStore store;
        store.tables = {{"orders", "", 3}, {"busy", "", 5}, {"items", "", 8}};
        store.lockedTable = "busy";
        store.lockedCounts = locked;
        const CensusRun run = census(store);
        // The store is closed in both cases, even when the run returns the failure naming busy.
        EXPECT_TRUE(store.closed);
        if (locked == 1) {
            ASSERT_TRUE(run.result.has_value()) << run.result.error().message;
            EXPECT_EQ(run.printed,
                      "map[]\n261217-orders : [3] \t:3\n261217-items : [8] \t:8\n"
                      "261217-busy : [5] \t:5\n");
            ASSERT_EQ(store.records.size(), 3u);
            EXPECT_EQ(store.records[2].name, "busy");
            continue;
        }
        ASSERT_FALSE(run.result.has_value());
        EXPECT_EQ(run.result.error().message,
                  "1 table was not counted, locked by another session past the census's "
                  "lock_wait_timeout: busy");
        EXPECT_EQ(run.printed, "map[]\n261217-orders : [3] \t:3\n261217-items : [8] \t:8\n");
        ASSERT_EQ(store.records.size(), 2u) << "every other table is recorded";
    }
}

TEST(Census, NamesShowAsVisibleTextToAPersonAndOnOneLineElsewhere) {
    EXPECT_EQ(consoleNameForm(true), NameForm::Visible);
    EXPECT_EQ(consoleNameForm(false), NameForm::OneLine);
    // In either form the name is stored as given, and shownName shapes it in the map line and the
    // table line alike.
    for (const NameForm form : {NameForm::Visible, NameForm::OneLine}) {
        testing::MemoryCensusStore store;
        store.tables = {{"two\nlines", "", 1}};
        store.recordEarlier("two\nlines", 1, *dayOfKey(261216));
        const CensusRun run = census(store, form);
        ASSERT_TRUE(run.result.has_value());
        EXPECT_EQ(run.printed, "map[" + shownName("two\nlines", form) + ":1]\n261217-" +
                                   shownName("two\nlines", form) + " : [1] \t:1\n");
        EXPECT_EQ(store.records.back().name, "two\nlines") << "stored as it is";
    }
}

}  // namespace
}  // namespace tablegrowth
