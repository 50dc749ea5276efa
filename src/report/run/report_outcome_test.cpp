// The report decided from stored records alone: its log, its files, its output and its exit
// status, without a server, a clock or a terminal.

#include "report/run/report_outcome.h"

#include <gtest/gtest.h>

#include "history_fixture.h"

namespace tablegrowth {
namespace {

// The fixture's newest record is stored at 1,796,000,027; the report runs `hours` later.
constexpr std::int64_t kNewest = 1796000027;
// Gives the run time as a whole number of hours after the fixture's newest record.
std::int64_t hoursLater(std::int64_t hours) { return kNewest + hours * 3600; }

// With the catalog, the history lists the fixture's tables as existing now, plus long_gone.
// Without it, the report cannot tell a dropped table from a missed one, which adds a log note.
StoredHistory stored(bool withCatalog = true) {
    StoredHistory records{.tableExists = true, .history = testing::fixtureHistory()};
    if (withCatalog)
        records.history.tablesNow = testing::catalogOf(records.history, 16384, {"long_gone"});
    return records;
}

// Every case runs on schema shop with the same host text, so the metrics label falls back to that
// host whenever no --server is given.
ReportOutcome outcome(const ReportOptions& options, std::int64_t now,
                      const ReportSurroundings& surroundings = {},
                      StoredHistory records = stored()) {
    return reportOutcome(std::move(records), "shop", "db.example:3306", options, now,
                         surroundings);
}

// The default limit is not yet exceeded at 36 hours but is at 37. A late census is named at the
// start of standard output and on the page, and it sets kLateCensus only when --max-age was given
// and is exceeded. An age equal to --max-age, such as 37 against 37, is not late.
TEST(ReportOutcome, ALateCensusIsSaidFirstAndIsAStatusOnlyWhenAskedFor) {
    const struct {
        std::optional<int> maxAgeHours;
        std::int64_t hours;
        bool late;
        int status;
    } cases[] = {
        {std::nullopt, 36, false, 0},  // exactly the default is not late yet
        {std::nullopt, 37, true, 0},   // late, but no --max-age asked for a status
        {48, 37, false, 0},
        {24, 37, true, kLateCensus},
        {37, 37, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        const ReportOutcome report =
            outcome({.htmlFile = "page.html", .maxAgeHours = c.maxAgeHours}, hoursLater(c.hours));
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.out.starts_with("no census since "), c.late) << report.out;
        ASSERT_EQ(report.files.size(), 1u);
        EXPECT_EQ(report.files[0].text.find("<p class=\"late\"") != std::string::npos, c.late);
    }
}

TEST(ReportOutcome, TheCheckGivesTheStatusAndTheLineAlone) {
    // One hour after the newest record the check still warns, because the last census did not
    // record old_log.
    const ReportOutcome fresh = outcome({.check = true}, hoursLater(1));
    EXPECT_EQ(fresh.status, 1) << fresh.out;  // the last census missed old_log
    EXPECT_TRUE(fresh.out.starts_with("TABLEGROWTH WARNING - the last census did not record 1 "
                                      "table: old_log; "))
        << fresh.out;
    // A census 25 hours old against a --max-age of 24 is CRITICAL, status 2.
    const ReportOutcome late = outcome({.maxAgeHours = 24, .check = true}, hoursLater(25));
    EXPECT_EQ(late.status, 2) << late.out;
    EXPECT_TRUE(late.out.starts_with("TABLEGROWTH CRITICAL - no census since ")) << late.out;
    // With no datastat table and no records, the check answers UNKNOWN (3), and the log holds only
    // the missing-table note.
    const ReportOutcome none = outcome({.check = true}, hoursLater(1), {},
                                       StoredHistory{.tableExists = false, .history = {}});
    EXPECT_EQ(none.status, 3) << none.out;
    EXPECT_EQ(none.logLines,
              std::vector<std::string>{"shop has no table datastat yet: tablegrowth has not run "
                                       "on it"});
}

// The stored bytes must appear unchanged in JSON and CSV sent to a pipe, and must not appear where
// standard output reaches a person.
TEST(ReportOutcome, NamesAreVisibleTextWhereTheyReachATerminalAndStoredElsewhere) {
    const std::string raw = "\xe2\x80\xae";  // a right-to-left override, as stored
    const auto hasRaw = [&](const std::string& text) {
        return text.find(raw) != std::string::npos;
    };
    const ReportSurroundings pipe{};
    const ReportSurroundings person{.outIsInteractive = true,
                                    .isTerminalPath = [](const std::string& path) {
                                        return path == "/dev/tty";
                                    }};
    EXPECT_TRUE(hasRaw(outcome({.json = true}, hoursLater(1), pipe).out));
    EXPECT_FALSE(hasRaw(outcome({.json = true}, hoursLater(1), person).out));
    EXPECT_TRUE(hasRaw(outcome({.csv = true}, hoursLater(1), pipe).out));
    EXPECT_FALSE(hasRaw(outcome({.csv = true}, hoursLater(1), person).out));
    // The metrics file by its own target: standard output as above, a path as it reaches.
    for (const auto& [path, surroundings, stored] :
         {std::tuple{"-", pipe, true}, std::tuple{"-", person, false},
          std::tuple{"figures.prom", person, true}, std::tuple{"/dev/tty", person, false}}) {
        SCOPED_TRACE(path);
        // The metrics file follows its own target: "-" follows standard output, while a path
        // follows isTerminalPath. So figures.prom keeps the stored names even when standard output
        // is interactive.
        const ReportOutcome report =
            outcome({.prometheusFile = path, .check = true}, hoursLater(1), surroundings);
        ASSERT_EQ(report.files.size(), 1u);
        EXPECT_EQ(report.files[0].path, path);
        EXPECT_EQ(hasRaw(report.files[0].text), stored);
    }
    // The terminal report is always visible text.
    EXPECT_FALSE(hasRaw(outcome({}, hoursLater(1), pipe).out));
}

// The page comes before the metrics in files, and --server replaces the address in the schema
// series' server label.
TEST(ReportOutcome, ThePageAndTheMetricsAreWrittenInOrderBeforeTheOutput) {
    const ReportOutcome report =
        outcome({.htmlFile = "page.html", .prometheusFile = "-", .serverName = "primary"},
                hoursLater(1));
    ASSERT_EQ(report.files.size(), 2u);
    EXPECT_EQ(report.files[0].path, "page.html");
    EXPECT_TRUE(report.files[0].text.starts_with("<!DOCTYPE html>"));
    EXPECT_EQ(report.files[1].path, "-");
    EXPECT_NE(report.files[1].text.find("{server=\"primary\",schema=\"shop\"}"), std::string::npos);
    EXPECT_TRUE(report.out.starts_with("shop: 2026-12-01 to 2026-12-04")) << report.out;
    // The server named by the address connected to, where the operator names none.
    const ReportOutcome unnamed = outcome({.prometheusFile = "-"}, hoursLater(1));
    EXPECT_NE(unnamed.files[0].text.find("{server=\"db.example:3306\",schema=\"shop\"}"),
              std::string::npos);
}

TEST(ReportOutcome, TheLogSaysWhatTheRecordsCannotTell) {
    // The fixture's records of another schema are left out; without the catalog, old_log may
    // be dropped or missed.
    const ReportOutcome report = outcome({}, hoursLater(1), {}, stored(false));
    // Without the catalog, two notes appear in this order: the other-schema count, then the note
    // on dropped or missed tables. With the catalog, only the first remains.
    ASSERT_EQ(report.logLines.size(), 2u);
    EXPECT_EQ(report.logLines[0],
              "3 records of other schemas in datastat were left out:\nthe report shows shop only");
    EXPECT_EQ(report.logLines[1],
              "tables not recorded since may be dropped or missed:\nthe report's login cannot "
              "see which tables exist; GRANT REFERENCES ON\n`shop`.* to it tells them apart");
    EXPECT_EQ(outcome({}, hoursLater(1)).logLines.size(), 1u) << "the catalog tells them apart";
}

TEST(ReportOutcome, ExcludedTablesLeaveTheCheckAndTheSeries) {
    ReportOptions options{.prometheusFile = "-", .check = true};
    options.exclude = {"old_*"};
    const ReportOutcome report = outcome(options, hoursLater(1));
    // Excluding old_* removes the only table the last census missed, so the check is OK. old_log
    // then has no series, while the other tables keep theirs.
    EXPECT_EQ(report.status, 0) << report.out;  // the only table missed is left out
    EXPECT_EQ(report.files[0].text.find("table=\"old_log\""), std::string::npos);
    EXPECT_NE(report.files[0].text.find("table=\"orders\""), std::string::npos);
}

// For example, 1 day starts today and 30 days start 29 days earlier. 36500 days would reach before
// the earliest day a key names, so they are clamped to that day.
TEST(ReportWindow, EndsTodayAndStartsNoEarlierThanTheFirstDayAKeyNames) {
    const Day today = dayOf(2026, 12, 17);
    EXPECT_EQ(reportWindow(today, 1).firstDay, today);
    EXPECT_EQ(reportWindow(today, 30).firstDay, dayOf(2026, 11, 18));
    EXPECT_EQ(reportWindow(today, 36500).firstDay, dayOf(2000, 1, 1));
    EXPECT_EQ(reportWindow(today, 30).lastDay, today);
}

}  // namespace
}  // namespace tablegrowth
