// tablegrowth-report end to end: the real binary against a datastat built to hold the traps
// of a real history (a missed day, two runs on one day, a new, a dropped and a shrinking
// table, Chinese names), on the sandbox server.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datastat/growth_table.h"
#include "harness.h"
#include "mysql/database.h"
#include "sandbox.h"

namespace tablegrowth {
namespace {

namespace fs = std::filesystem;
using testing::adminExecute;
using testing::kStamp;
using testing::ProgramRun;
using testing::runProgram;
using testing::writeAppYml;
using testing::adminLogin;
using testing::runCommand;
using testing::sandbox;

class ReportTest : public testing::SchemaTest {
protected:
    ReportTest() : SchemaTest("tg_report_") {}
    void SetUp() override {
        SchemaTest::SetUp();
        // A login of its own that may only read: the report needs no more.
        adminExecute({"DROP USER IF EXISTS '" + schema_ + "'@'%'",
                      "CREATE USER '" + schema_ + "'@'%' IDENTIFIED BY 'report-Pass-9'",
                      "GRANT SELECT ON `" + schema_ + "`.* TO '" + schema_ + "'@'%'"});
        writeConfig(schema_, "report-Pass-9");
    }
    void TearDown() override {
        adminExecute({"DROP USER IF EXISTS '" + schema_ + "'@'%'"});
        SchemaTest::TearDown();
    }

    void writeConfig(const std::string& user, const std::string& password) {
        Mysql mysql = settings();
        mysql.User = user;
        mysql.Password = password;
        writeAppYml(folder_, mysql);
    }

    // The week of 2026-12-01 to 2026-12-07 as the census would have recorded it, with the
    // 4th missed; each record stored at noon of its day.
    void recordAWeek() {
        Database admin(adminLogin(schema_));
        ensureGrowthTable(admin);
        std::vector<std::string> inserts;
        auto add = [&](const std::string& name, const std::string& comment, int count, int day) {
            inserts.push_back("INSERT INTO `" + schema_ +
                              "`.datastat (_catalog, _name, _comment, _count, _inccount, _intday, "
                              "_time) VALUES ('" +
                              schema_ + "', '" + name + "', '" + comment + "', " +
                              std::to_string(count) + ", 0, " + std::to_string(day) +
                              ", '2026-12-" + std::to_string(day % 100) + " 12:00:00')");
        };
        for (int day : {261201, 261202, 261203, 261205, 261206, 261207}) {
            const int n = day - 261201;
            add("orders", "订单, \"all\"", 100 + 10 * n, day);
            add("客户表", "客户", 50 - n, day);
            if (day <= 261205) add("old_log", "", 500, day);
            if (day >= 261205) add("new_table", "", 7 * (n - 3), day);
        }
        add("orders", "订单, \"all\"", 300, 261207);  // a second run on the last day
        add("orders", "订单, \"all\"", 999, 261130);  // before the window
        adminExecute(inserts);
    }

    ProgramRun report(const std::string& arguments) {
        return runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                          {.arguments = arguments, .fakeTime = "2026-12-07 18:00:00"});
    }
};

TEST_F(ReportTest, TerminalReportRanksTablesByGrowth) {
    recordAWeek();
    const ProgramRun run = report("--days 7");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string title =
        "tg_report_TerminalReportRanksTablesByGrowth: 2026-12-01 to 2026-12-07 "
        "(7 days, 6 with a census), 4 tables, 365 rows (-285)\n";
    EXPECT_EQ(run.out, title +
                           "table      rows  change  per day        %  trend\n"
                           "orders      300    +200    +33.3  +200.0%  ▁▁▂▂▃█\n"
                           "new_table    21     +21     +3.5              ▁▅█  new\n"
                           "客户表       44      -6     -1.0   -12.0%  █▇▆▃▂▁  shrinking\n"
                           "old_log       0    -500    -83.3  -100.0%  ▁▁▁▁    dropped\n");
    // A window from before 2000 starts in 2000: day keys name no earlier year. Its first
    // census day is 30 November, which recorded orders alone (999 rows): the other tables
    // count as new from there.
    const ProgramRun all = report("--days 36500");
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')),
              schema_ +
                  ": 2000-01-01 to 2026-12-07 (9838 days, 7 with a census), 4 tables, 365 "
                  "rows (-634)");
    const ProgramRun top = report("--days 7 --top 1");
    EXPECT_EQ(top.out, title +
                           "table   rows  change  per day        %  trend\n"
                           "orders   300    +200    +33.3  +200.0%  ▁▁▂▂▃█\n");
}

TEST_F(ReportTest, OneTableDayByDay) {
    recordAWeek();
    const ProgramRun run = report("--days 7 --table orders");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, schema_ +
                           ".orders: 2026-12-01 to 2026-12-07\n"
                           "date        rows  change  days\n"
                           "2026-12-01   100\n"
                           "2026-12-02   110     +10     1\n"
                           "2026-12-03   120     +10     1\n"
                           "2026-12-05   140     +20     2\n"
                           "2026-12-06   150     +10     1\n"
                           "2026-12-07   300    +150     1\n");
    EXPECT_EQ(report("--days 7 --table nowhere").out,
              schema_ + ".nowhere: no growth records from 2026-12-01 to 2026-12-07\n");
}

TEST_F(ReportTest, CsvHasALinePerTableAndDay) {
    recordAWeek();
    const ProgramRun run = report("--days 3 --csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "date,schema,table,rows,change,days\r\n"
              "2026-12-05," +
                  schema_ +
                  ",new_table,7,,\r\n"
                  "2026-12-06," +
                  schema_ +
                  ",new_table,14,7,1\r\n"
                  "2026-12-07," +
                  schema_ +
                  ",new_table,21,7,1\r\n"
                  "2026-12-05," +
                  schema_ +
                  ",old_log,500,,\r\n"
                  "2026-12-05," +
                  schema_ +
                  ",orders,140,,\r\n"
                  "2026-12-06," +
                  schema_ +
                  ",orders,150,10,1\r\n"
                  "2026-12-07," +
                  schema_ +
                  ",orders,300,150,1\r\n"
                  "2026-12-05," +
                  schema_ +
                  ",客户表,46,,\r\n"
                  "2026-12-06," +
                  schema_ +
                  ",客户表,45,-1,1\r\n"
                  "2026-12-07," +
                  schema_ + ",客户表,44,-1,1\r\n");
}

TEST_F(ReportTest, PrometheusFileParsesWithTheFormatsOwnParser) {
    recordAWeek();
    const ProgramRun run = report("--days 7 --prometheus tablegrowth.prom");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(folder_ / "tablegrowth.prom.tmp"));
    const std::string samples = runCommand(
        "/usr/bin/python3 -c 'import sys; from prometheus_client.parser import "
        "text_string_to_metric_families as parse\n"
        "for family in parse(open(sys.argv[1]).read()):\n"
        "  for s in family.samples: print(family.type, s.name, s.labels.get(\"table\", \"-\"), "
        "s.labels.get(\"days\", \"-\"), s.value)' " +
        (folder_ / "tablegrowth.prom").string());
    EXPECT_EQ(samples,
              "gauge tablegrowth_table_rows orders - 300.0\n"
              "gauge tablegrowth_table_rows new_table - 21.0\n"
              "gauge tablegrowth_table_rows 客户表 - 44.0\n"
              "gauge tablegrowth_table_rows_change_1d orders - 150.0\n"
              "gauge tablegrowth_table_rows_change_1d new_table - 7.0\n"
              "gauge tablegrowth_table_rows_change_1d 客户表 - -1.0\n"
              "gauge tablegrowth_table_rows_change_window orders 7 200.0\n"
              "gauge tablegrowth_table_rows_change_window new_table 7 21.0\n"
              "gauge tablegrowth_table_rows_change_window 客户表 7 -6.0\n"
              "gauge tablegrowth_table_rows_change_window old_log 7 -500.0\n"
              "gauge tablegrowth_last_record_timestamp_seconds - - " +
                  runCommand("TZ=:/etc/localtime date -d '2026-12-07 12:00:00' +%s.0"));
}

TEST_F(ReportTest, PageOpensInABrowserWithItsChartsAndTable) {
    recordAWeek();
    const ProgramRun run = report("--days 7 --html report.html");
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(folder_ / "report.html");
    std::stringstream page;
    page << in.rdbuf();
    EXPECT_EQ(page.str().find("<script"), std::string::npos);
    for (const char* outside : {"src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.str().find(outside), std::string::npos) << "the page loads " << outside;
    if (runCommand("command -v chromium").empty()) GTEST_SKIP() << "chromium is not installed";
    const std::string browser =
        "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir=" +
        (folder_ / "browser").string() + " --window-size=1000,1000 ";
    const std::string url = "file://" + (folder_ / "report.html").string();
    // A browser on a loaded machine may give up on its first start: it is asked three times.
    std::string dom;
    for (int attempt = 0; attempt < 3 && dom.find("</table>") == std::string::npos; ++attempt)
        dom = runCommand(browser + "--dump-dom " + url + " 2>/dev/null");
    EXPECT_NE(dom.find("<figure id=\"total-rows\">"), std::string::npos) << dom;
    size_t charts = 0;
    for (size_t at = dom.find("<svg"); at != std::string::npos; at = dom.find("<svg", at + 1))
        ++charts;
    EXPECT_EQ(charts, 5u) << "the total and four tables";
    // The browser writes the DOM back with quotes in text as they are.
    for (const std::string row :
         {"<td>orders</td><td>订单, \"all\"</td><td class=\"n\">300</td>",
          "<td>客户表</td><td>客户</td><td class=\"n\">44</td>", "<td class=\"mark\">dropped</td>"})
        EXPECT_NE(dom.find(row), std::string::npos) << row;
    for (int attempt = 0; attempt < 3 && !fs::exists(folder_ / "page.png"); ++attempt)
        runCommand(browser + "--screenshot=" + (folder_ / "page.png").string() + " " + url +
                   " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(folder_ / "page.png"));
    // A blank page of this size compresses to a few KB; charts and text take far more.
    EXPECT_GT(fs::file_size(folder_ / "page.png"), 20000u);
}

TEST_F(ReportTest, WithoutRecordsTheReportSaysSo) {
    const ProgramRun missing = report("");
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out, schema_ +
                               ": 2026-11-08 to 2026-12-07 (30 days, 0 with a census), no "
                               "growth records\n");
    EXPECT_TRUE(
        std::regex_match(missing.err, std::regex(kStamp + schema_ +
                                                 " has no table datastat yet: tablegrowth has not "
                                                 "run on it\n")))
        << missing.err;
    recordAWeek();
    adminExecute({"DELETE FROM `" + schema_ + "`.datastat"});
    const ProgramRun empty = report("--days 7");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "");
    EXPECT_NE(empty.out.find("no growth records"), std::string::npos);
}

TEST_F(ReportTest, FailuresEndWithTheirOwnExitStatus) {
    for (const std::string bad : {"--days 0", "--top x", "--nonsense", "extra"}) {
        const ProgramRun run = report(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
    EXPECT_NE(report("--help").out.find("--prometheus"), std::string::npos);
    EXPECT_EQ(report("--version").out, "tablegrowth-report 1.0.0\n");

    writeConfig(schema_, "wrong-Pass-1");
    const ProgramRun refused = report("");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(std::regex_match(refused.err,
                                 std::regex(kStamp + "Error 1045 \\(28000\\): Access denied .*\n")))
        << refused.err;
    EXPECT_EQ(refused.err.find("wrong-Pass-1"), std::string::npos);
}

}  // namespace
}  // namespace tablegrowth
