// The shipped alert rules on files the report wrote: each situation laid down as records of
// its own days, the report run on the morning after, and promtool asked which alerts fire.

#include <cstdio>
#include <iomanip>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report_run.h"

namespace tablegrowth {
namespace {

class AlertsTest : public ReportTest {
protected:
    // A record of `name` with `count` rows filed under `day` ("2026-12-05"), stored at local
    // `time` ("12:00") that day; the table itself is made once, as the catalog would show it.
    void lay(const std::string& name, std::int64_t count, const std::string& day,
             const std::string& time = "12:00") {
        if (made_.insert(name).second) sql({"CREATE TABLE `" + name + "` (id INT)"});
        Database admin(adminLogin(schema_));
        ensureGrowthTable(admin);
        std::tm parts{};
        std::istringstream(day + " " + time) >> std::get_time(&parts, "%Y-%m-%d %H:%M");
        const Day date = dayOf(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
        const auto stored =
            insertRecord(admin, {.schema = schema_,
                                 .name = name,
                                 .count = count,
                                 .day = date,
                                 .storedAt = localMoment(date, parts.tm_hour, parts.tm_min)});
        ASSERT_TRUE(stored.has_value()) << stored.error().message;
    }

    // The figures the report writes at `moment` ("2026-12-07 08:00:00") with `arguments`.
    fs::path figures(const std::string& moment, const std::string& arguments = "--days 30") {
        const fs::path file = folder_ / "tablegrowth.prom";
        const ProgramRun run = runProgram(
            TABLEGROWTH_REPORT_BINARY, folder_,
            {.arguments = arguments + " --prometheus " + file.string(), .fakeTime = moment});
        EXPECT_EQ(run.status, 0) << run.err;
        return file;
    }

    // A file of figures as one node exporter served it: scraped every 10 minutes from the
    // report's own time for `scrapes` times (then gone), its series labelled with the scrape's
    // `instance`.
    struct Scraped {
        fs::path file;
        std::string instance = "db1:9100";
        int scrapes = 400;
    };

    // The shipped rules' alerts that fire `after` ("5m", "27h") the report wrote `file`, the
    // file scraped unchanged all along: every time in it is taken relative to the report's
    // own, which is the test's time 0.
    std::set<std::string> alertsOn(const fs::path& file, const std::string& after) {
        return alertsOn(std::vector<Scraped>{{.file = file}}, after);
    }

    // The same for the files of several exporters; the summaries of the alerts that fire are
    // kept in `summaries_`.
    std::set<std::string> alertsOn(const std::vector<Scraped>& files, const std::string& after) {
        std::string tests = "rule_files:\n  - " + testing::sourceDirectory() +
                            "/contrib/prometheus/tablegrowth-rules.yml\n"
                            "evaluation_interval: 1m\ntests:\n  - interval: 10m\n"
                            "    input_series:\n";
        for (const Scraped& scraped : files) {
            std::vector<std::pair<std::string, double>> samples;
            double madeAt = 0;
            std::istringstream lines(testing::fileText(scraped.file));
            for (std::string line; std::getline(lines, line);) {
                if (line.empty() || line[0] == '#') continue;
                const size_t space = line.rfind(' ');
                samples.emplace_back(line.substr(0, space), std::stod(line.substr(space + 1)));
                if (line.starts_with("tablegrowth_report_timestamp_seconds{"))
                    madeAt = samples.back().second;
            }
            for (auto [series, value] : samples) {
                const bool time = series.find("_timestamp_seconds{") != std::string::npos;
                char shown[64];
                std::snprintf(shown, sizeof shown, "%.0f", time ? value - madeAt : value);
                series.insert(series.size() - 1,
                              ",instance=\"" + scraped.instance + "\",job=\"node\"");
                tests += "      - series: '" + series + "'\n        values: '" + shown + "x" +
                         std::to_string(scraped.scrapes - 1) + "'\n";
            }
        }
        tests += "    alert_rule_test:\n";
        for (const char* alert : kAlerts)
            tests += "      - eval_time: " + after + "\n        alertname: " + alert +
                     "\n        exp_alerts: []\n";
        std::ofstream(folder_ / "alerts-test.yml") << tests;
        int status = -1;
        const std::string output = runCommand(
            "promtool test rules " + (folder_ / "alerts-test.yml").string() + " 2>&1", &status);
        // Each alert that fires fails its case, which promtool names with what it got.
        std::set<std::string> firing;
        const std::regex failed("alertname: (\\w+), time:");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), failed);
             it != std::sregex_iterator(); ++it)
            firing.insert((*it)[1]);
        summaries_.clear();
        const std::regex summary("summary=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), summary);
             it != std::sregex_iterator(); ++it)
            summaries_.insert((*it)[1]);
        // A rule that cannot be evaluated (series that collide) fails the run, not a case.
        EXPECT_EQ(output.find(" err: "), std::string::npos) << output;
        EXPECT_TRUE(status == 0 || !firing.empty()) << output;
        return firing;
    }

    std::multiset<std::string> summaries_;

    static constexpr const char* kAlerts[] = {
        "TablegrowthTableGrowingFast", "TablegrowthTableGrowingFastRelative",
        "TablegrowthTableShrank",      "TablegrowthCensusIncomplete",
        "TablegrowthTableDropped",     "TablegrowthCensusNotRun",
        "TablegrowthFiguresStale",     "TablegrowthFiguresVanished"};

private:
    std::set<std::string> made_;
};

using Alerts = std::set<std::string>;

TEST_F(AlertsTest, ACensusThatFailedPartWayIsOneAlertForTheSchema) {
    for (const char* name : {"a", "b", "c", "d", "e"}) lay(name, 5000, "2026-12-05", "00:30");
    // The census of the 6th stopped after two tables.
    lay("a", 5000, "2026-12-06", "00:30");
    lay("b", 5000, "2026-12-06", "00:30");
    const fs::path file = figures("2026-12-06 08:00:00");
    EXPECT_NE(testing::fileText(file).find(",tables=\"c, d and e\"} 3\n"), std::string::npos);
    EXPECT_EQ(alertsOn(file, "5m"), Alerts{"TablegrowthCensusIncomplete"});
}

TEST_F(AlertsTest, ACensusKilledEarlyIsOneAlertThatCountsWhatItMissed) {
    const std::vector<std::string> tables = {"t01", "t02", "t03", "t04", "t05", "t06",
                                             "t07", "t08", "t09", "t10", "t11", "t12"};
    for (const std::string& name : tables) lay(name, 5000, "2026-12-05", "00:30");
    // Killed on the 6th after its second table.
    lay("t01", 5001, "2026-12-06", "00:30");
    lay("t02", 5001, "2026-12-06", "00:30");
    const fs::path file = figures("2026-12-06 08:00:00");
    EXPECT_EQ(alertsOn(file, "5m"), Alerts{"TablegrowthCensusIncomplete"});
    ASSERT_EQ(summaries_.size(), 1u);
    EXPECT_NE(summaries_.begin()->find("did not record 10 tables: t03, t04, t05"),
              std::string::npos)
        << *summaries_.begin();
}

TEST_F(AlertsTest, TwoHostsWithTheSameServerLabelsNeverMeet) {
    // Each host runs the census against its own local server, so both files name the same
    // server and schema; only the scrape's instance tells them apart.
    for (const char* name : {"a", "b", "c"}) lay(name, 5000, "2026-12-05", "00:30");
    for (const char* name : {"a", "b", "c"}) lay(name, 5000, "2026-12-06", "00:30");
    const fs::path whole = folder_ / "db2.prom";
    fs::copy_file(figures("2026-12-06 08:00:00"), whole);
    // The first host's census stopped before c and its table b was dropped.
    sql({"DELETE FROM datastat WHERE _name = 'c' AND _intday = 261206",
         "DROP TABLE b", "DELETE FROM datastat WHERE _name = 'b' AND _intday = 261206"});
    const fs::path broken = figures("2026-12-06 08:00:00");
    EXPECT_EQ(alertsOn({{.file = broken, .instance = "db1:9100"},
                        {.file = whole, .instance = "db2:9100"}},
                       "5m"),
              (Alerts{"TablegrowthCensusIncomplete", "TablegrowthTableDropped"}));
    // Each alert names the host it came from, not the loopback address both share.
    EXPECT_EQ(summaries_.size(), 2u);
    for (const std::string& summary : summaries_)
        EXPECT_NE(summary.find(" on db1:9100 "), std::string::npos) << summary;
}

TEST_F(AlertsTest, FiguresThatVanishAreAnAlertNotAnAllClear) {
    lay("orders", 5000, "2026-12-05", "00:30");
    lay("orders", 5000, "2026-12-06", "00:30");
    const fs::path file = figures("2026-12-06 08:00:00");
    // Scraped for five hours, then moved away.
    EXPECT_EQ(alertsOn({Scraped{.file = file, .scrapes = 30}}, "4h"), Alerts{});
    EXPECT_EQ(alertsOn({Scraped{.file = file, .scrapes = 30}}, "6h"),
              Alerts{"TablegrowthFiguresVanished"});
}

TEST_F(AlertsTest, ADroppedTableIsOneEventThenQuiet) {
    for (const char* name : {"kept", "gone"}) lay(name, 5000, "2026-12-05", "00:30");
    lay("kept", 5000, "2026-12-06", "00:30");
    sql({"DROP TABLE gone"});
    const fs::path file = figures("2026-12-06 08:00:00");
    EXPECT_EQ(alertsOn(file, "5m"), Alerts{"TablegrowthTableDropped"});
    // The report of two days later says no more of it (the census has not run since).
    EXPECT_EQ(alertsOn(figures("2026-12-08 08:00:00"), "5m"), Alerts{"TablegrowthCensusNotRun"});
    // Figures left unchanged that long raise their age alone.
    EXPECT_EQ(alertsOn(file, "50h"), Alerts{"TablegrowthFiguresStale"});
}

TEST_F(AlertsTest, GrowthIsMeasuredAcrossAMissedDayAndNotBetweenCloseRuns) {
    // A missed census on the 5th, then +61 %: the change counts as a whole.
    lay("orders", 10000, "2026-12-04", "00:30");
    lay("orders", 16100, "2026-12-06", "00:30");
    // A catch-up run at 23:40 and the nightly run 50 minutes later: +3 %, no rate of a day.
    lay("batch", 10000, "2026-12-05", "23:40");
    lay("batch", 10300, "2026-12-06", "00:30");
    // Tables too small to matter.
    lay("tiny_up", 8, "2026-12-05", "00:30");
    lay("tiny_up", 13, "2026-12-06", "00:30");
    lay("tiny_down", 6, "2026-12-05", "00:30");
    lay("tiny_down", 2, "2026-12-06", "00:30");
    const fs::path file = figures("2026-12-06 08:00:00");
    EXPECT_EQ(alertsOn(file, "5m"), Alerts{"TablegrowthTableGrowingFastRelative"});
    // A one-day window keeps each table's census before, so the same alert comes.
    EXPECT_EQ(alertsOn(figures("2026-12-06 08:00:00", "--days 1"), "5m"),
              Alerts{"TablegrowthTableGrowingFastRelative"});
}

TEST_F(AlertsTest, StaleFiguresSayTheirCauseAndHoldTheRestBack) {
    lay("small", 10000, "2026-12-05", "00:30");
    lay("small", 7000, "2026-12-06", "00:30");
    const fs::path file = figures("2026-12-06 08:00:00");
    EXPECT_EQ(alertsOn(file, "5m"), Alerts{"TablegrowthTableShrank"});
    // The report stopped: a day and more later the figures are stale, the census is not
    // blamed, and the old shrink is held back.
    EXPECT_EQ(alertsOn(file, "27h"), Alerts{"TablegrowthFiguresStale"});
}

TEST_F(AlertsTest, ACensusThatStoppedWhileTheReportRunsIsLate) {
    lay("orders", 5000, "2026-12-04", "00:30");
    // The report ran on the 6th at 08:00: the last census is 55 hours old.
    EXPECT_EQ(alertsOn(figures("2026-12-06 08:00:00"), "5m"), Alerts{"TablegrowthCensusNotRun"});
}

}  // namespace
}  // namespace tablegrowth
