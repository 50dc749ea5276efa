// The check's status line, as a check runner reads it: the status, the first line and the
// performance data.

#include "report/forms/check_report.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "history_fixture.h"

namespace tablegrowth {
namespace {

// The performance data after " | " as the Monitoring Plugins guidelines write it:
// 'label'=value[unit];[warn];[crit];[min];[max], separated by blanks.
bool isPerformanceData(const std::string& line) {
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos || line.find('|', bar + 2) != std::string::npos) return false;
    static const std::regex item(
        "'[^'=]+'=-?[0-9]+(\\.[0-9]+)?(s|%|B|c)?(;(-?[0-9]+(\\.[0-9]+)?)?){0,4}");
    std::string data = line.substr(bar + 3);
    if (!data.empty() && data.back() == '\n') data.pop_back();
    size_t start = 0;
    while (start <= data.size()) {
        const size_t blank = std::min(data.find(' ', start), data.size());
        if (!std::regex_match(data.substr(start, blank - start), item)) return false;
        start = blank + 1;
    }
    return true;
}

// A summary of one big table recorded at its last census with `lastChange` rows since the
// census before, the newest record at 1,796,000,000.
GrowthSummary bigTable(std::int64_t rowsNow, std::int64_t lastChange) {
    GrowthSummary summary;
    summary.schema = "shop";
    summary.censusDays = {*dayOfKey(261203), *dayOfKey(261204)};
    summary.newestRecordAt = 1796000000;
    TableGrowth table;
    table.name = "or|ders";
    table.rowsNow = rowsNow;
    table.lastChange = lastChange;
    summary.tables = {table};
    summary.tableCount = 1;
    summary.totalRows = rowsNow;
    return summary;
}

TEST(CheckReport, EachStatusWithItsCauseFirstAndItsPerformanceData) {
    const std::int64_t fresh = 1796000000 + 3600;
    const CheckLimits limits{.growthWarning = 20,
                             .growthCritical = 50,
                             .lossWarning = 10,
                             .lossCritical = 30};
    const struct {
        GrowthSummary summary;
        std::int64_t now;
        CheckStatus status;
        std::string start;
    } cases[] = {
        {bigTable(1100, 100), fresh, CheckStatus::Ok,
         "TABLEGROWTH OK - shop: 1 table, 1,100 rows (0), last census "},
        {bigTable(1300, 300), fresh, CheckStatus::Warning,
         "TABLEGROWTH WARNING - or\\x7cders grew by 30.0% at its last census (limit 20.0%); "},
        {bigTable(1610, 610), fresh, CheckStatus::Critical,
         "TABLEGROWTH CRITICAL - or\\x7cders grew by 61.0% at its last census (limit 50.0%); "},
        // A limit reached is a limit passed.
        {bigTable(1500, 500), fresh, CheckStatus::Critical,
         "TABLEGROWTH CRITICAL - or\\x7cders grew by 50.0% at its last census (limit 50.0%); "},
        {bigTable(900, -100), fresh, CheckStatus::Warning,
         "TABLEGROWTH WARNING - or\\x7cders lost 10.0% at its last census (limit 10.0%); "},
        {bigTable(800, -200), fresh, CheckStatus::Warning,
         "TABLEGROWTH WARNING - or\\x7cders lost 20.0% at its last census (limit 10.0%); "},
        // Too few rows to matter.
        {bigTable(130, 120), fresh, CheckStatus::Ok, "TABLEGROWTH OK - "},
        // 37 hours old: late, and said first.
        {bigTable(1300, 300), 1796000000 + 37 * 3600, CheckStatus::Critical,
         "TABLEGROWTH CRITICAL - no census since "},
    };
    for (const auto& c : cases) {
        const CheckResult result = checkReport(
            c.summary, freshnessOf(c.summary.newestRecordAt, c.now, kDefaultMaxAgeHours), limits);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_TRUE(result.output.starts_with(c.start)) << result.output;
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << "one line";
        EXPECT_TRUE(isPerformanceData(result.output)) << result.output;
    }
    // A table the last census did not record is not judged by its change between older
    // censuses: it is not recorded, no more.
    GrowthSummary stale = bigTable(1610, 610);
    stale.tables[0].notRecordedSince = *dayOfKey(261203);
    const CheckResult staleResult = checkReport(
        stale, freshnessOf(stale.newestRecordAt, fresh, kDefaultMaxAgeHours), limits);
    EXPECT_EQ(staleResult.status, CheckStatus::Warning) << staleResult.output;
    EXPECT_TRUE(staleResult.output.starts_with(
        "TABLEGROWTH WARNING - the last census did not record 1 table: or\\x7cders; "))
        << staleResult.output;
    // The worst first, equals in the order found: growth, loss, the tables not recorded.
    GrowthSummary several = bigTable(1300, 300);
    TableGrowth lost;
    lost.name = "items";
    lost.rowsNow = 600;
    lost.lastChange = -400;
    TableGrowth missedTable;
    missedTable.name = "old_log";
    missedTable.notRecordedSince = *dayOfKey(261203);
    several.tables.push_back(lost);
    several.tables.push_back(missedTable);
    const CheckResult worstFirst =
        checkReport(several, freshnessOf(several.newestRecordAt, fresh, kDefaultMaxAgeHours),
                    limits);
    EXPECT_EQ(worstFirst.status, CheckStatus::Critical);
    EXPECT_TRUE(worstFirst.output.starts_with(
        "TABLEGROWTH CRITICAL - items lost 40.0% at its last census (limit 30.0%); or\\x7cders "
        "grew by 30.0% at its last census (limit 20.0%); the last census did not record 1 "
        "table: old_log; shop: "))
        << worstFirst.output;
    // The fixture's last census missed old_log.
    const GrowthSummary fixture = summarize(testing::fixtureHistory());
    const CheckResult missed = checkReport(
        fixture, freshnessOf(fixture.newestRecordAt, 1796000100, kDefaultMaxAgeHours), {});
    EXPECT_EQ(missed.status, CheckStatus::Warning);
    EXPECT_TRUE(missed.output.starts_with(
        "TABLEGROWTH WARNING - the last census did not record 1 table: old_log; shop: "))
        << missed.output;
    EXPECT_NE(missed.output.find(" 'not_recorded'=1;1;;0 "), std::string::npos) << missed.output;
    // Without the catalog the long text, below the status line, names the grant that tells.
    EXPECT_TRUE(missed.output.ends_with(
        ";0\ntables not recorded since may be dropped or missed: the report's login cannot see "
        "which tables exist; GRANT REFERENCES ON `shop`.* to it tells them apart\n"))
        << missed.output;
    EXPECT_NE(missed.output.find(" | 'age'=73s;;129600;0 'tables'=7;;;0 'rows'=731;;;0 "),
              std::string::npos)
        << missed.output;
}

TEST(CheckReport, WithoutRecordsOrAServerItIsUnknown) {
    GrowthSummary none;
    none.schema = "shop";
    const CheckResult result =
        checkReport(none, freshnessOf(none.newestRecordAt, 1796000000, kDefaultMaxAgeHours), {});
    EXPECT_EQ(result.status, CheckStatus::Unknown);
    EXPECT_EQ(result.output,
              "TABLEGROWTH UNKNOWN - no growth records of shop: tablegrowth has not run on it\n");
    EXPECT_EQ(uncheckable("Error 2003: Can't connect\nto server").output,
              "TABLEGROWTH UNKNOWN - Error 2003: Can't connect to server\n");
}

}  // namespace
}  // namespace tablegrowth
