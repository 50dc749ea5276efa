// The terminal report and the day-by-day report of one table, whole, on a fixed history.

#include "report/forms/terminal_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "history_fixture.h"
#include "report/text/chart_scale.h"
#include "report/text/display_width.h"

namespace tablegrowth {
namespace {

// With width 0 nothing is cut, shortened or wrapped, and with top 20 every table is shown, so this
// checks the whole report in full. Without a catalog there is no size column and the report ends
// on the GRANT note.
TEST(TerminalReport, ShowsTheFixtureWhole) {
    const History history = testing::fixtureHistory();
    EXPECT_EQ(terminalReport(summarize(history), 20, false),
              "shop: 2026-12-01 to 2026-12-04 (4 days, 3 with a census), 7 tables, 731 rows (+37)\n"
              "incomplete census 2026-12-04: 1 of 7 tables not recorded: old_log\n"
              "table               rows  change  per day       %  trend\n"
              "orders               130     +30    +10.0  +30.0%  ▁▃█\n"
              "fresh                  9      +9     +3.0           ▁█    new\n"
              "客户表                47      -3     -1.0   -6.0%  █▆▁    shrinking\n"
              "archive               41      +1     +0.1   +2.5%   ▁█\n"
              // Missed by the last census, it ranks by its recorded change alone.
              "=cmd|\\x1b[2J\\u202e     3       0      0.0    0.0%  ▁▁▁\n"
              "old_log              500       0      0.0    0.0%  ▁▁     not recorded since 12-03\n"
              "we\"ird,name\\\\          1       0      0.0    0.0%  ▁▁▁\n"
              "datastat (the census's own records): 20 rows (+14)\n"
              "sizes and keys: GRANT REFERENCES ON `shop`.* to the report's login shows them\n");
}

TEST(TerminalReport, ShowsSizesAndLimitsWhereTheCatalogTellsThem) {
    History history = testing::fixtureHistory();
    // old_log is left out of the catalog, so it shows as dropped with 0 rows and -500, and ranks
    // first by the size of its change; fresh's 16.0 KiB below is the 16384 given here.
    history.tablesNow = testing::catalogOf(history, 16384, {"old_log"});
    (*history.tablesNow)["orders"] = {
        .dataBytes = 3 << 20,
        .indexBytes = 1 << 20,
        .key = AutoIncrementKey{"id", "int(11)", 2000000001, 2147483647}};
    // 3 rows a day: its 56 keys left last 19 days.
    (*history.tablesNow)["fresh"].key = AutoIncrementKey{"n", "tinyint(3) unsigned", 200, 255};
    // A key a table that shrank used: no date from its growth, and below half no note.
    (*history.tablesNow)["客户表"].key = AutoIncrementKey{"id", "int(11)", 60, 2147483647};
    // With top 3 the table shows old_log, orders and fresh; orders' 3 MiB of data and 1 MiB of
    // index make its 4.00 MiB. fresh's next key 200 leaves 56 keys, which at +3 a day last 19 days
    // from 12-04, so 12-23.
    const std::string report = terminalReport(summarize(history), 3, false);
    EXPECT_EQ(report,
              "shop: 2026-12-01 to 2026-12-04 (4 days, 3 with a census), 6 tables, 231 rows "
              "(-463), 4.09 MiB\n"
              "table    rows      size  change  per day        %  trend\n"
              "old_log     0              -500   -166.7  -100.0%  ▁▁     dropped after 12-03\n"
              "orders    130  4.00 MiB     +30    +10.0   +30.0%  ▁▃█\n"
              "fresh       9  16.0 KiB      +9     +3.0            ▁█    new\n"
              "… 4 more tables, 2 of them unchanged\n"
              "datastat (the census's own records): 20 rows (+14)\n"
              "orders.id (int(11)) has used 93.1% of its keys, up to 2,147,483,647\n"
              "fresh.n (tinyint(3) unsigned) has used 78.0% of its keys, up to 255; at the table's "
              "growth they run out around 2026-12-23 (at +3 a day)\n");
    // One table shows them below its days.
    const GrowthSummary summary = summarize(history);
    // The first record has no earlier one, so its change and days cells stay blank; 7 to 9 over
    // one day gives +2 and 1.
    EXPECT_EQ(tableDayReport(summary, tableNamed(summary, "fresh"), "fresh"),
              "shop.fresh: 2026-12-01 to 2026-12-04 (new)\n"
              "date        rows  change  days\n"
              "2026-12-03     7\n"
              "2026-12-04     9      +2     1\n"
              "size: 16.0 KiB (data 16.0 KiB, index 0 B)\n"
              "key: n (tinyint(3) unsigned), next 200, 78.0% of its range used\n"
              "fresh.n (tinyint(3) unsigned) has used 78.0% of its keys, up to 255; at the table's "
              "growth they run out around 2026-12-23 (at +3 a day)\n");
}

// Only change, per day and percent are coloured, and the padding sits inside the codes. fresh's
// percent cell is empty and gets none.
TEST(TerminalReport, ColoursTheChangesOnATerminalAndShowsTheTopOnly) {
    const History history = testing::fixtureHistory();
    EXPECT_EQ(
        terminalReport(summarize(history), 2, true),
        "shop: 2026-12-01 to 2026-12-04 (4 days, 3 with a census), 7 tables, 731 rows (+37)\n"
        "incomplete census 2026-12-04: 1 of 7 tables not recorded: old_log\n"
        "table   rows  change  per day       %  trend\n"
        "orders   130  \x1b[32m   +30\x1b[0m  \x1b[32m  +10.0\x1b[0m  \x1b[32m+30.0%\x1b[0m  ▁▃█\n"
        "fresh      9  \x1b[32m    +9\x1b[0m  \x1b[32m   +3.0\x1b[0m           ▁█    new\n"
        "… 5 more tables, 3 of them unchanged\n"
        "datastat (the census's own records): 20 rows (+14)\n"
        "sizes and keys: GRANT REFERENCES ON `shop`.* to the report's login shows them\n");
}

TEST(TerminalReport, FitsANarrowTerminal) {
    const History history = testing::fixtureHistory();
    // At 60 cells the title and totals do not fit on one line, so the title breaks after its comma
    // and the totals follow on an indented line. The rows fit without their marks, so each mark
    // goes on a line of its own, indented by four blanks. Names and trends stay whole.
    EXPECT_EQ(terminalReport(summarize(history), 20, false, 60),
              "shop: 2026-12-01 to 2026-12-04 (4 days, 3 with a census),\n"
              "  7 tables, 731 rows (+37)\n"
              "incomplete census 2026-12-04: 1 of 7 tables not recorded:\n"
              "  old_log\n"
              "table               rows  change  per day       %  trend\n"
              "orders               130     +30    +10.0  +30.0%  ▁▃█\n"
              "fresh                  9      +9     +3.0           ▁█\n"
              "    new\n"
              "客户表                47      -3     -1.0   -6.0%  █▆▁\n"
              "    shrinking\n"
              "archive               41      +1     +0.1   +2.5%   ▁█\n"
              "=cmd|\\x1b[2J\\u202e     3       0      0.0    0.0%  ▁▁▁\n"
              "old_log              500       0      0.0    0.0%  ▁▁\n"
              "    not recorded since 12-03\n"
              "we\"ird,name\\\\          1       0      0.0    0.0%  ▁▁▁\n"
              "datastat (the census's own records): 20 rows (+14)\n"
              "sizes and keys: GRANT REFERENCES ON `shop`.* to the report's\n"
              "  login shows them\n");
}

TEST(TerminalReport, ALateCensusIsSaidFirstAndStandsOutOnATerminal) {
    const GrowthSummary summary = summarize(testing::fixtureHistory());
    const std::string late = "no census since 2026-12-04 00:30, 40 hours ago";
    // Width 0 keeps the late note on one line, followed by a newline and then the title.
    const std::string plain = terminalReport(summary, 20, false, 0, late);
    EXPECT_TRUE(plain.starts_with(late + "\nshop: 2026-12-01 to ")) << plain;
    // In colour the note is wrapped in bold white on red, and the reset comes before the newline
    // so the title line stays plain.
    const std::string coloured = terminalReport(summary, 20, true, 0, late);
    EXPECT_TRUE(coloured.starts_with("\x1b[1;37;41m" + late + "\x1b[0m\nshop: ")) << coloured;
}

TEST(TerminalReport, AlignsChineseNamesByDisplayWidth) {
    // A summary is built by hand, with no catalog and no census table of its own. So the report
    // has no size column, and no datastat line.
    GrowthSummary summary;
    summary.schema = "shop";
    summary.firstDay = *dayOfKey(261201);
    summary.lastDay = *dayOfKey(261202);
    summary.censusDays = {summary.firstDay, summary.lastDay};
    TableGrowth wide;
    wide.name = "客户表";
    wide.rowsNow = 12;
    wide.change = 2;
    wide.perDay = 2;
    wide.daily = {10, 12};
    TableGrowth narrow = wide;
    narrow.name = "ab";
    narrow.marks.add(Mark::New);
    summary.tables = {wide, narrow};
    summary.tableCount = 2;
    summary.totalRows = 24;
    summary.totalChange = 4;
    // Set so that no GRANT note follows the table.
    summary.knowsTablesNow = true;
    // 客户表 takes six cells against the two of "ab", so it gets four fewer blanks of padding and the
    // columns line up. The percent cells stay empty because none was set.
    EXPECT_EQ(terminalReport(summary, 20, false),
              "shop: 2026-12-01 to 2026-12-02 (2 days, 2 with a census), 2 tables, 24 rows (+4)\n"
              "table   rows  change  per day  %  trend\n"
              "客户表    12      +2     +2.0     ▁█\n"
              "ab        12      +2     +2.0     ▁█     new\n");
}

TEST(TableDayReport, ShowsOneTableDayByDayOrSaysItHasNoRecords) {
    // Without the catalog's sizes and keys: the days alone.
    const GrowthSummary summary = summarize(testing::fixtureHistory());
    // orders has no record on 12-02, so its second row counts 2 days since the one before.
    EXPECT_EQ(tableDayReport(summary, tableNamed(summary, "orders"), "orders"),
              "shop.orders: 2026-12-01 to 2026-12-04\n"
              "date        rows  change  days\n"
              "2026-12-01   100\n"
              "2026-12-03   110     +10     2\n"
              "2026-12-04   130     +20     1\n");
    // Its mark and a late census, as the whole report says them.
    EXPECT_EQ(tableDayReport(summary, tableNamed(summary, "old_log"), "old_log",
                             "no census since x"),
              "no census since x\n"
              "shop.old_log: 2026-12-01 to 2026-12-04 (not recorded since 12-03)\n"
              "date        rows  change  days\n"
              "2026-12-01   500\n"
              "2026-12-03   500       0     2\n");
    // A null table gives a single line naming the window and nothing else.
    EXPECT_EQ(tableDayReport(summary, nullptr, "nothing"),
              "shop.nothing: no growth records from 2026-12-01 to 2026-12-04\n");
}

TEST(Sparkline, ScalesBetweenLowestAndHighest) {
    // The lowest value takes the lowest bar and the highest takes the full one; eight values from
    // 1 to 8 fill all eight steps.
    EXPECT_EQ(sparkline({1, 2, 3, 4, 5, 6, 7, 8}), "▁▂▃▄▅▆▇█");
    // A missing day is a blank. Equal values take the lowest bar.
    EXPECT_EQ(sparkline({5, std::nullopt, 5}), "▁ ▁");
    EXPECT_EQ(sparkline({}), "");
}

}  // namespace
}  // namespace tablegrowth

namespace tablegrowth {
namespace {

TEST(TerminalReport, ATerminalExactlyAsWideAsTheWidestLineChangesNothing) {
    const GrowthSummary summary = summarize(testing::fixtureHistory());
    const std::string unbounded = terminalReport(summary, 20, false);
    std::size_t widest = 0;
    // This measures the widest line of the unbounded report by display width. The report ends in a
    // newline, so the loop stops once start reaches the string's size.
    for (std::size_t start = 0; start < unbounded.size();) {
        const std::size_t end = unbounded.find('\n', start);
        widest = std::max(widest,
                          displayWidth(std::string_view(unbounded).substr(start, end - start)));
        start = end + 1;
    }
    // A width equal to the widest line leaves every line fitting, so nothing may change.
    EXPECT_EQ(terminalReport(summary, 20, false, widest), unbounded);
    // One cell narrower and at least one line has to give way.
    EXPECT_NE(terminalReport(summary, 20, false, widest - 1), unbounded);
}

}  // namespace
}  // namespace tablegrowth
