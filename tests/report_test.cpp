// tablegrowth-report end to end: the real binary against a datastat built to hold the traps
// of a real history (a missed day, two runs on one day, a new, a dropped and a shrinking
// table, Chinese names), on the sandbox server.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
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
using testing::adminLogin;
using testing::kStamp;
using testing::ProgramRun;
using testing::runCommand;
using testing::runProgram;
using testing::sandbox;
using testing::writeAppYml;

// Each test gets a schema of its own, named by the prefix and the test's name
// (tg_report_TerminalReportRanksTablesByGrowth in the title below), a login that may only read it,
// and an app.yml for that login in folder_.
class ReportTest : public testing::SchemaTest {
protected:
    ReportTest() : SchemaTest("tg_report_") {}
    // The base SetUp runs first so that the schema and folder_ exist before the login and its
    // settings. The login is dropped before it is created, so one left behind by an earlier run
    // does not make CREATE USER fail.
    void SetUp() override {
        SchemaTest::SetUp();
        // A login of its own that may only read: the report needs no more.
        adminExecute({"DROP USER IF EXISTS '" + schema_ + "'@'%'",
                      "CREATE USER '" + schema_ + "'@'%' IDENTIFIED BY 'report-Pass-9'",
                      "GRANT SELECT ON `" + schema_ + "`.* TO '" + schema_ + "'@'%'"});
        writeConfig(schema_, "report-Pass-9");
    }
    // The login is dropped before the base teardown removes the schema.
    void TearDown() override {
        adminExecute({"DROP USER IF EXISTS '" + schema_ + "'@'%'"});
        SchemaTest::TearDown();
    }

    // Starts from the sandbox settings and replaces only user and password, so host and port stay;
    // app.yml lands in folder_, the folder report() runs in.
    void writeConfig(const std::string& user, const std::string& password) {
        Mysql mysql = settings();
        mysql.User = user;
        mysql.Password = password;
        writeAppYml(folder_, mysql);
    }

    // The week of 2026-12-01 to 2026-12-07 as the census would have recorded it, with the
    // 4th missed; each record stored at noon of its day.
    void recordAWeek() {
        // Records are written with the admin login: the report's own login may only read.
        Database admin(adminLogin(schema_));
        ensureGrowthTable(admin);
        std::vector<std::string> inserts;
        // Each call queues one INSERT; _time is built from the key, month key / 100 % 100 and day
        // key % 100, so 261205 gives "2026-12-5 12:00:00" without padding, and the year is always
        // 2026.
        auto add = [&](const std::string& name, const std::string& comment, int count, int day) {
            inserts.push_back("INSERT INTO `" + schema_ +
                              "`.datastat (_catalog, _name, _comment, _count, _inccount, _intday, "
                              "_time) VALUES ('" +
                              schema_ + "', '" + name + "', '" + comment + "', " +
                              std::to_string(count) + ", 0, " + std::to_string(day) + ", '2026-" +
                              std::to_string(day / 100 % 100) + "-" + std::to_string(day % 100) +
                              " 12:00:00')");
        };
        // Six keys, with 261204 missing. With n = key - 261201: orders 100 + 10n, 客户表 50 - n,
        // old_log 500 through 261205, new_table 7(n - 3) from 261205 on, so 7, 14 and 21.
        for (int day : {261201, 261202, 261203, 261205, 261206, 261207}) {
            const int n = day - 261201;
            add("orders", "订单, \"all\"", 100 + 10 * n, day);
            add("客户表", "客户", 50 - n, day);
            if (day <= 261205) add("old_log", "", 500, day);
            if (day >= 261205) add("new_table", "", 7 * (n - 3), day);
        }
        // A second record for orders on 261207: the expected report shows 300, not 160.
        add("orders", "订单, \"all\"", 300, 261207);  // a second run on the last day
        // Key 261130 lies before a 7-day window and counts only when the window reaches back to
        // it.
        add("orders", "订单, \"all\"", 999, 261130);  // before the window
        // All records go to the server in one call, after every statement is built.
        adminExecute(inserts);
    }

    // The report runs in folder_ with the clock faked to the evening of 261207, so --days 7 covers
    // 261201 to 261207.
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
    // 865 rows = 300 + 21 + 44 + 500, and +215 = 200 + 21 - 6 + 0. Six keys in the window hold a
    // census; old_log, recorded only until 261205, makes the census after it incomplete.
    const std::string title =
        "tg_report_TerminalReportRanksTablesByGrowth: 2026-12-01 to 2026-12-07 "
        "(7 days, 6 with a census), 4 tables, 865 rows (+215)\n"
        "incomplete census 2026-12-06: 1 of 4 tables not recorded\n";
    // Tables are ranked by their change, the unchanged one last. Per day divides by the 6 days
    // between first and last census: 200 / 6 = 33.3. The percentage compares with the first count,
    // 200 / 100 = +200.0%, 50 to 44 = -12.0%; new_table has none.
    EXPECT_EQ(run.out, title +
                           "table      rows  change  per day        %  trend\n"
                           "orders      300    +200    +33.3  +200.0%  ▁▁▂▂▃█\n"
                           "new_table    21     +21     +3.5              ▁▅█  new\n"
                           "客户表       44      -6     -1.0   -12.0%  █▇▆▃▂▁  shrinking\n"
                           "old_log     500       0      0.0     0.0%  ▁▁▁▁    not recorded since "
                           "12-05\n");
    // A window from before 2000 starts in 2000: day keys name no earlier year. Its first
    // census day is 30 November, which recorded orders alone (999 rows): the other tables
    // count as new from there (-699 + 21 + 44 + 500).
    const ProgramRun all = report("--days 36500");
    // Counted back 36500 days, the window would start before 2000; it starts on 2000-01-01
    // instead, and with 261130 it holds seven census days.
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')),
              schema_ +
                  ": 2000-01-01 to 2026-12-07 (9838 days, 7 with a census), 4 tables, 865 "
                  "rows (-134)");
    // A window whose first day had no census starts from each table's record before it.
    const ProgramRun missed = report("--days 4");
    // --days 4 covers 261204 to 261207. 261204 has no census, so each table starts from its 261203
    // record: orders 120 to 300 is +180, 客户表 48 to 44 is -4; new_table has none earlier and counts
    // +21 from zero.
    EXPECT_NE(missed.out.find("\norders      300    +180"), std::string::npos) << missed.out;
    EXPECT_NE(missed.out.find("\nnew_table    21     +21"), std::string::npos) << missed.out;
    EXPECT_NE(missed.out.find("\n客户表       44      -4"), std::string::npos) << missed.out;
    // With --top 1 only the largest change is listed, the header narrows to the names shown, and
    // the rest are summed up in one line.
    const ProgramRun top = report("--days 7 --top 1");
    EXPECT_EQ(top.out, title +
                           "table   rows  change  per day        %  trend\n"
                           "orders   300    +200    +33.3  +200.0%  ▁▁▂▂▃█\n"
                           "… 3 more tables, 0 of them unchanged\n");
}

// One table, a row per census. The days column counts days since the record before, so 261205
// shows +20 over 2; the last row takes the second run's 300, +150 from 150.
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
    // An unknown table is reported as having no records, not as an error.
    EXPECT_EQ(report("--days 7 --table nowhere").out,
              schema_ + ".nowhere: no growth records from 2026-12-01 to 2026-12-07\n");
}

// --days 3 covers 261205 to 261207. Rows are grouped by table, names in byte order so 客户表 comes
// after the ASCII names, then by date; lines end in CRLF, changes carry no plus sign, and each
// table's first row leaves change and days empty.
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

// Python's prometheus_client parser reads the file and prints each sample's type, name, table
// label ("-" where there is none) and value, so the check covers what a scraper would read.
TEST_F(ReportTest, PrometheusFileParsesWithTheFormatsOwnParser) {
    recordAWeek();
    const ProgramRun run = report("--days 7 --prometheus tablegrowth.prom");
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path file = folder_ / "tablegrowth.prom";
    const std::string samples = runCommand(
        "/usr/bin/python3 -c 'import sys; from prometheus_client.parser import "
        "text_string_to_metric_families as parse\n"
        "for family in parse(open(sys.argv[1]).read()):\n"
        "  for s in family.samples: print(family.type, s.name, s.labels.get(\"table\", \"-\"), "
        "s.value)' " +
        file.string());
    // The Unix time of noon on the given day in the system's zone, with ".0" as the parser prints
    // its numbers.
    const auto at = [](const char* day) {
        return runCommand(std::string("TZ=:/etc/localtime date -d '") + day +
                          " 12:00:00' +%s.0 | tr -d '\\n'");
    };
    // The previous census of old_log is 261203, since 261204 is missing. The span is 518400
    // seconds, six days of 86400 from the first census's noon to the last's.
    EXPECT_EQ(samples,
              "gauge tablegrowth_table_rows new_table 21.0\n"
              "gauge tablegrowth_table_rows old_log 500.0\n"
              "gauge tablegrowth_table_rows orders 300.0\n"
              "gauge tablegrowth_table_rows 客户表 44.0\n"
              "gauge tablegrowth_table_last_census_timestamp_seconds new_table " +
                  at("2026-12-07") +
                  "\n"
                  "gauge tablegrowth_table_last_census_timestamp_seconds old_log " +
                  at("2026-12-05") +
                  "\n"
                  "gauge tablegrowth_table_last_census_timestamp_seconds orders " +
                  at("2026-12-07") +
                  "\n"
                  "gauge tablegrowth_table_last_census_timestamp_seconds 客户表 " +
                  at("2026-12-07") +
                  "\n"
                  "gauge tablegrowth_table_rows_previous new_table 14.0\n"
                  "gauge tablegrowth_table_rows_previous old_log 500.0\n"
                  "gauge tablegrowth_table_rows_previous orders 150.0\n"
                  "gauge tablegrowth_table_rows_previous 客户表 45.0\n"
                  "gauge tablegrowth_table_previous_census_timestamp_seconds new_table " +
                  at("2026-12-06") +
                  "\n"
                  "gauge tablegrowth_table_previous_census_timestamp_seconds old_log " +
                  at("2026-12-03") +
                  "\n"
                  "gauge tablegrowth_table_previous_census_timestamp_seconds orders " +
                  at("2026-12-06") +
                  "\n"
                  "gauge tablegrowth_table_previous_census_timestamp_seconds 客户表 " +
                  at("2026-12-06") +
                  "\n"
                  "gauge tablegrowth_table_rows_change_window new_table 21.0\n"
                  "gauge tablegrowth_table_rows_change_window old_log 0.0\n"
                  "gauge tablegrowth_table_rows_change_window orders 200.0\n"
                  "gauge tablegrowth_table_rows_change_window 客户表 -6.0\n"
                  "gauge tablegrowth_window_census_span_seconds - 518400.0\n"
                  "gauge tablegrowth_last_record_timestamp_seconds - " +
                  at("2026-12-07") + "\n");
    // The server label is the address the report connects to.
    EXPECT_NE(testing::fileText(file).find("{server=\"" + sandbox().host + "\",schema=\""),
              std::string::npos);

    // Prometheus' own tools: the file's format, and the shipped alert rules run on its series.
    int status = -1;
    // promtool checks the file's format; it exits non-zero on any error.
    const std::string lint =
        runCommand("promtool check metrics < " + file.string() + " 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    // Builds a promtool rule test: each sample becomes an input series whose value is repeated for
    // ten one-minute steps, and the shipped rules are evaluated against them.
    std::string tests =
        "rule_files:\n  - " + testing::sourceDirectory() +
        "/contrib/prometheus/tablegrowth-rules.yml\nevaluation_interval: 1m\ntests:\n"
        "  - interval: 1m\n    input_series:\n";
    std::istringstream lines(testing::fileText(file));
    for (std::string line; std::getline(lines, line);) {
        // HELP and TYPE lines and blank lines are no samples.
        if (line.empty() || line[0] == '#') continue;
        // The value is whatever follows the last space, so spaces inside label values do not split
        // the line.
        const size_t value = line.rfind(' ');
        tests += "      - series: '" + line.substr(0, value) + "'\n        values: '" +
                 line.substr(value + 1) + "x10'\n";
    }
    const std::string labels = "server: \"" + sandbox().host + "\", schema: " + schema_;
    // At five minutes, orders (+200%) must raise the relative-growth alert and old_log the
    // not-recorded alert; the shrink and absolute-growth rules must raise none.
    tests +=
        "    alert_rule_test:\n"
        "      - eval_time: 5m\n        alertname: TablegrowthTableGrowingFastRelative\n"
        "        exp_alerts:\n          - exp_labels: {severity: warning, " +
        labels + ", table: orders}\n            exp_annotations:\n              summary: \"" +
        schema_ + ".orders on " + sandbox().host +
        " grows by more than 50 % a day\"\n"
        "      - eval_time: 5m\n        alertname: TablegrowthTableNotRecorded\n"
        "        exp_alerts:\n          - exp_labels: {severity: warning, " +
        labels + ", table: old_log}\n            exp_annotations:\n              summary: \"" +
        schema_ + ".old_log on " + sandbox().host +
        " was not recorded by the last census\"\n"
        "      - eval_time: 5m\n        alertname: TablegrowthTableShrank\n        exp_alerts: []\n"
        "      - eval_time: 5m\n        alertname: TablegrowthTableGrowingFast\n        "
        "exp_alerts: []\n";
    std::ofstream(folder_ / "rules-test.yml") << tests;
    const std::string tested = runCommand(
        "promtool test rules " + (folder_ / "rules-test.yml").string() + " 2>&1", &status);
    // On failure both promtool's output and the generated test file are printed.
    EXPECT_EQ(status, 0) << tested << tests;
    // Long after the census stopped, the file still says when it last ran.
    const ProgramRun later =
        runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                   {.arguments = "--days 3 --prometheus -", .fakeTime = "2026-12-20 18:00:00"});
    // Thirteen days after the last record, nothing falls in the window. The newest record's time
    // is still written, without the parser's ".0", so an alert can tell that the census stopped.
    EXPECT_EQ(later.status, 0) << later.err;
    EXPECT_NE(later.out.find("\ntablegrowth_last_record_timestamp_seconds{server=\"" +
                             sandbox().host + "\",schema=\"" + schema_ + "\"} " +
                             at("2026-12-07").substr(0, at("2026-12-07").size() - 2) + "\n"),
              std::string::npos)
        << later.out;
    // The rule tests shipped beside the rules must pass as well.
    const std::string shipped = runCommand("cd " + testing::sourceDirectory() +
                                               "/contrib/prometheus && promtool test rules "
                                               "tablegrowth-rules.test.yml 2>&1",
                                           &status);
    EXPECT_EQ(status, 0) << shipped;
}

// Report tests that take long (a browser): CTest labels them slow.
class SlowReportTest : public ReportTest {};

// The page must stand alone with no scripts and no outside resources, and a headless browser must
// render its charts, table and tooltips.
TEST_F(SlowReportTest, PageOpensInABrowserWithItsChartsAndTable) {
    recordAWeek();
    const ProgramRun run = report("--days 7 --html report.html");
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(folder_ / "report.html");
    std::stringstream page;
    page << in.rdbuf();
    EXPECT_EQ(page.str().find("<script"), std::string::npos);
    // No attribute or CSS rule may load anything from outside the file.
    for (const char* outside : {"src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.str().find(outside), std::string::npos) << "the page loads " << outside;
    // Everything from here on needs the browser; without it the test ends as skipped.
    if (runCommand("command -v chromium").empty()) GTEST_SKIP() << "chromium is not installed";
    // The profile lives in folder_, so each run starts from an empty one; the flags keep the
    // browser from going to the network.
    const std::string browser =
        "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir=" +
        (folder_ / "browser").string() + " --window-size=1000,1000 ";
    const std::string url = "file://" + (folder_ / "report.html").string();
    // A browser on a loaded machine may give up on its first start: it is asked three times.
    std::string dom;
    // Up to three tries, until the dumped DOM holds the whole table.
    for (int attempt = 0; attempt < 3 && dom.find("</table>") == std::string::npos; ++attempt)
        dom = runCommand(browser + "--dump-dom " + url + " 2>/dev/null");
    EXPECT_NE(dom.find("<figure id=\"total-rows\">"), std::string::npos) << dom;
    // Counts every occurrence, searching again from one past the last one found.
    const auto count = [&](const std::string& what) {
        size_t found = 0;
        for (size_t at = dom.find(what); at != std::string::npos; at = dom.find(what, at + 1))
            ++found;
        return found;
    };
    // One chart for the total and one per table, plus a sparkline per table: four tables give 5
    // and 4.
    EXPECT_EQ(count("<svg class=\"chart\""), 5u) << "the total and four tables";
    EXPECT_EQ(count("<svg class=\"spark\""), 4u) << "a sparkline a table";
    EXPECT_NE(dom.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
              std::string::npos);
    // A date axis, and each census a tooltip with its date and count.
    EXPECT_NE(
        dom.find(
            "<text class=\"date\" x=\"56.0\" y=\"234\" text-anchor=\"start\">2026-12-01</text>"),
        std::string::npos)
        << dom;
    EXPECT_NE(dom.find("2026-12-07</text>"), std::string::npos);
    // The last census's tooltip holds the total of all four tables, 865.
    EXPECT_NE(dom.find("<title>2026-12-07: 865 rows</title></circle>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<p class=\"fresh\">Made "), std::string::npos);
    EXPECT_NE(dom.find("; last census 2026-12-07 "), std::string::npos) << dom;
    EXPECT_NE(dom.find("<th class=\"n\">last day</th>"), std::string::npos);
    // The browser writes the DOM back with quotes in text as they are.
    for (const std::string row :
         {"<td><bdi>orders</bdi></td><td><bdi>订单, \"all\"</bdi></td><td class=\"n\">300</td>",
          "<td><bdi>客户表</bdi></td><td><bdi>客户</bdi></td><td class=\"n\">44</td>",
          "<td class=\"mark\">not recorded since 12-05</td>"})
        EXPECT_NE(dom.find(row), std::string::npos) << row;
    // Like the DOM dump, the screenshot is tried up to three times, until the file exists.
    for (int attempt = 0; attempt < 3 && !fs::exists(folder_ / "page.png"); ++attempt)
        runCommand(browser + "--screenshot=" + (folder_ / "page.png").string() + " " + url +
                   " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(folder_ / "page.png"));
    // A blank page of this size compresses to a few KB; charts and text take far more.
    EXPECT_GT(fs::file_size(folder_ / "page.png"), 20000u);
    // On a phone's width (one column, the table scrolled sideways), kept as phone.png.
    const std::string phone =
        "chromium --headless --no-sandbox --disable-gpu --disable-quic "
        "--no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --user-data-dir=" +
        (folder_ / "browser").string() + " --window-size=390,1200 ";
    // A phone-sized window, 390 pixels wide, takes the page in one column.
    for (int attempt = 0; attempt < 3 && !fs::exists(folder_ / "phone.png"); ++attempt)
        runCommand(phone + "--screenshot=" + (folder_ / "phone.png").string() + " " + url +
                   " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(folder_ / "phone.png"));
    EXPECT_GT(fs::file_size(folder_ / "phone.png"), 20000u);
}

// Without a datastat table the run succeeds: the default window is the 30 days up to the faked
// day, and the log says the census has never run here.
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
    // Once the table exists but holds no rows, the report says the same and logs nothing.
    recordAWeek();
    adminExecute({"DELETE FROM `" + schema_ + "`.datastat"});
    const ProgramRun empty = report("--days 7");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "");
    EXPECT_NE(empty.out.find("no growth records"), std::string::npos);
}

// A census stopped by an error after some tables must not make the tables it did not reach look
// dropped.
TEST_F(ReportTest, ACensusThatFailedPartWayIsNotADrop) {
    // The census itself, with a login that may create and write, in a folder of its own.
    const fs::path census = folder_ / "census";
    fs::create_directories(census);
    writeAppYml(census, settings());
    // Each census runs the census binary at 09:00 of the given day with the admin settings written
    // in its own folder.
    auto runCensus = [&](const std::string& day) {
        return runProgram(TABLEGROWTH_BINARY, census, {.fakeTime = day + " 09:00:00"});
    };
    std::vector<std::string> tables;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        tables.push_back(std::string("CREATE TABLE `") + name + "` (id INT)");
        tables.push_back(std::string("INSERT INTO `") + name + "` SELECT seq FROM seq_1_to_1000");
    }
    // Eight tables of 1000 rows each, from the server's seq_1_to_1000 sequence.
    sql(tables);
    ASSERT_EQ(runCensus("2026-12-05").status, 0);
    ASSERT_EQ(runCensus("2026-12-06").status, 0);
    // A table that cannot be counted: the next census stops there, after some tables.
    sql({"CREATE TABLE base1 (id INT) ENGINE=MyISAM",
         "CREATE TABLE broken (id INT) ENGINE=MRG_MyISAM UNION=(base1)", "DROP TABLE base1"});
    // The merge table's base is gone, so counting it fails with 1168; the census ends with status
    // 1, after the tables it counted before.
    const ProgramRun failed = runCensus("2026-12-07");
    ASSERT_EQ(failed.status, 1);
    ASSERT_NE(failed.err.find("Error 1168"), std::string::npos) << failed.err;

    // --days 3 covers 261205 to 261207, the last census partial.
    const ProgramRun run = report("--days 3");
    EXPECT_EQ(run.status, 0) << run.err;
    // Every table still has its 1,000 rows: none is shown dropped, none changed.
    EXPECT_EQ(run.out.find("-1,000"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("dropped"), std::string::npos) << run.out;
    // The tables that census missed keep their 261206 count, so the total stays at 8000 with no
    // change.
    EXPECT_NE(run.out.find("8 tables, 8,000 rows (0)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("not recorded since 12-06"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nincomplete census 2026-12-07: "), std::string::npos) << run.out;
}

// Records of other schemas stay out of the report and are counted in the log; the record under key
// 261232 stays out too, and the log names only the other two.
TEST_F(ReportTest, ShowsTheConfiguredSchemaAlone) {
    recordAWeek();
    // Records of another schema, as a dump loaded here brings them along, and one filed under
    // a key that names no day (32 December), as only a hand-made record can be.
    adminExecute({"INSERT INTO `" + schema_ +
                  "`.datastat (_catalog, _name, _count, _intday) VALUES ('a_copy', 'orders', "
                  "5000, 261207), ('a_copy', 'elsewhere', 1, 261207), ('" + schema_ +
                  "', 'undated', 1, 261232)"});
    const ProgramRun run = report("--days 7");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with(schema_ + ": ")) << run.out;
    // The copy's 5000 rows for orders do not replace this schema's 300.
    EXPECT_NE(run.out.find("orders      300    +200"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("elsewhere"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("undated"), std::string::npos) << run.out;
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex(kStamp +
                            "2 records of other schemas in datastat were left out: the "
                            "report shows " +
                            schema_ + " only\n")))
        << run.err;
}

// A name stored with ESC and BEL bytes must reach a terminal as visible \x text, yet pass byte for
// byte into a pipe.
TEST_F(ReportTest, NamesCannotDriveTheTerminal) {
    recordAWeek();
    adminExecute({"INSERT INTO `" + schema_ +
                  "`.datastat (_catalog, _name, _count, _intday) VALUES ('" + schema_ +
                  "', CONCAT('evil', CHAR(27), ']0;owned', CHAR(7), CHAR(27), '[2J'), 3, 261207)"});
    // On a terminal (a pseudo-terminal that `script` gives it), colours and all.
    const std::string run = runCommand("cd '" + folder_.string() +
                                       "' && script -qec \"ASAN_OPTIONS=verify_asan_link_order=0 "
                                       "faketime '2026-12-07 18:00:00' " TABLEGROWTH_REPORT_BINARY
                                       " --days 7\" /dev/null");
    // The doubled backslashes search for the visible escape text, not for the control bytes.
    EXPECT_NE(run.find("evil\\x1b]0;owned\\x07\\x1b[2J"), std::string::npos) << run;
    EXPECT_EQ(run.find("\x1b]0;"), std::string::npos) << "the window's title can be set";
    EXPECT_EQ(run.find("\x1b[2J"), std::string::npos) << "the screen can be wiped";
    // The terminal still gets its colours, so only names are escaped.
    EXPECT_NE(run.find("\x1b[32m"), std::string::npos) << "a terminal gets colours";

    // CSV and metrics on a terminal show the name as text too; into a pipe, byte for byte.
    for (const char* form : {"--csv", "--prometheus -",
                             "--csv --table \"$(printf 'evil\\033]0;owned\\007\\033[2J')\""}) {
        SCOPED_TRACE(form);
        // Through a script, sh expands the third form's printf into the raw bytes, and one command
        // serves both the terminal run and the pipe.
        std::ofstream(folder_ / "run.sh")
            << "ASAN_OPTIONS=verify_asan_link_order=0 faketime '2026-12-07 18:00:00' "
            << TABLEGROWTH_REPORT_BINARY << " --days 7 " << form << "\n";
        const std::string cd = "cd '" + folder_.string() + "' && ";
        const std::string shown = runCommand(cd + "script -qec 'sh run.sh' /dev/null");
        // In a label the escape's own backslash is escaped again: "evil\\x1b]0;...".
        EXPECT_NE(shown.find("x1b]0;owned"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\x1b]0;"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\x1b[2J"), std::string::npos) << shown;
        // Into a pipe the name is written unchanged.
        const std::string piped = runCommand(cd + "sh run.sh | cat");
        EXPECT_NE(piped.find("evil\x1b]0;owned\x07\x1b[2J"), std::string::npos) << piped;
    }
}

// Options are checked as typed: bad numbers and empty names end with status 2, "-" is standard
// output, and --config is read from the working folder.
TEST_F(ReportTest, OptionsAreReadAsAnOperatorMeansThem) {
    recordAWeek();
    // Numbers are decimal: 030 is 30 days, not 24.
    EXPECT_NE(report("--days 030").out.find("(30 days,"), std::string::npos);
    for (const std::string bad : {"--days 0x10", "--days 08x", "--top 1e3"}) {
        const ProgramRun run = report(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("not a number"), std::string::npos) << bad << ": " << run.err;
    }
    for (const std::string bad : {"--table ''", "--html ''", "--prometheus ''", "--config ''"}) {
        const ProgramRun run = report(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("must not be empty"), std::string::npos) << bad << ": " << run.err;
    }
    // --csv with --table: that table's CSV.
    const ProgramRun csv = report("--days 7 --csv --table old_log");
    EXPECT_EQ(csv.status, 0);
    // old_log's rows for its four keys; after the missing 261204 the days column shows 2.
    EXPECT_EQ(csv.out,
              "date,schema,table,rows,change,days\r\n"
              "2026-12-01," +
                  schema_ +
                  ",old_log,500,,\r\n"
                  "2026-12-02," +
                  schema_ +
                  ",old_log,500,0,1\r\n"
                  "2026-12-03," +
                  schema_ +
                  ",old_log,500,0,1\r\n"
                  "2026-12-05," +
                  schema_ + ",old_log,500,0,2\r\n");
    // "-" is standard output.
    const ProgramRun metrics = report("--days 7 --prometheus - --csv --table none");
    EXPECT_EQ(metrics.status, 0);
    EXPECT_TRUE(metrics.out.starts_with("# HELP tablegrowth_table_rows ")) << metrics.out;
    EXPECT_FALSE(fs::exists(folder_ / "-"));
    // Settings from another file than app.yml, from another folder.
    fs::rename(folder_ / "app.yml", folder_ / "report.yml");
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directories(elsewhere);
    const ProgramRun configured = runProgram(
        TABLEGROWTH_REPORT_BINARY, elsewhere,
        {.arguments = "--days 7 --config ../report.yml", .fakeTime = "2026-12-07 18:00:00"});
    EXPECT_EQ(configured.status, 0) << configured.err;
    EXPECT_NE(configured.out.find("orders      300    +200"), std::string::npos);
    const ProgramRun missing =
        runProgram(TABLEGROWTH_REPORT_BINARY, elsewhere, {.arguments = "--config nowhere.yml"});
    // A settings file that cannot be opened ends the run with 1, with the system's reason in the
    // message.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("错误读取文件: open nowhere.yml: No such file or directory"),
              std::string::npos)
        << missing.err;
}

// Ids are not used for order or range, and _time values beyond what the server's TIMESTAMP type
// holds must still be read and converted to Unix time.
TEST_F(ReportTest, RecordsOfAnyIdAndOfAfter2038AreRead) {
    Database admin(adminLogin(schema_));
    ensureGrowthTable(admin);
    const std::string insert = "INSERT INTO `" + schema_ +
                               "`.datastat (_id, _catalog, _name, _count, _intday, _time) VALUES ";
    const std::string values = "', 'orders', ";
    adminExecute({
        // A negative id, as a table changed by hand may hold, before the window.
        insert + "(-5, '" + schema_ + values + "7, 261130, '2026-11-30 12:00:00')",
        insert + "(NULL, '" + schema_ + values + "10, 261203, '2026-12-03 12:00:00')",
        // Past the end of the server's TIMESTAMP range, in summer.
        insert + "(NULL, '" + schema_ + values + "40, 400704, '2040-07-04 12:00:00')",
        insert + "(NULL, '" + schema_ + values + "50, 400705, '2040-07-05 12:00:00')",
    });
    // Returns the value that follows the series for orders, up to the end of its line, or
    // "missing" when the series is absent.
    const auto metric = [&](const std::string& out, const std::string& name) {
        const std::string series = name + "{server=\"" + sandbox().host + "\",schema=\"" +
                                   schema_ + "\",table=\"orders\"} ";
        const size_t at = out.find(series);
        if (at == std::string::npos) return std::string("missing");
        return out.substr(at + series.size(), out.find('\n', at) - at - series.size());
    };
    const ProgramRun december = report("--days 7 --prometheus -");
    EXPECT_EQ(december.status, 0) << december.err;
    // The window starts from the record before it, 7 rows on 261130, so 10 - 7 = 3; the 2040
    // records come after the faked day and do not count.
    EXPECT_EQ(metric(december.out, "tablegrowth_table_rows_change_window"), "3") << december.out;
    EXPECT_EQ(metric(december.out, "tablegrowth_table_rows_previous"), "7");

    // Faked to a summer evening in 2040, the 3-day window holds both 2040 records; their times are
    // compared with date's conversion of the same local noon.
    const ProgramRun later = runProgram(
        TABLEGROWTH_REPORT_BINARY, folder_,
        {.arguments = "--days 3 --prometheus -", .fakeTime = "2040-07-05 18:00:00"});
    EXPECT_EQ(later.status, 0) << later.err;
    const auto at = [](const char* time) {
        return runCommand(std::string("TZ=:/etc/localtime date -d '") + time +
                          "' +%s | tr -d '\\n'");
    };
    EXPECT_EQ(metric(later.out, "tablegrowth_table_last_census_timestamp_seconds"),
              at("2040-07-05 12:00:00"))
        << later.out;
    EXPECT_EQ(metric(later.out, "tablegrowth_table_previous_census_timestamp_seconds"),
              at("2040-07-04 12:00:00"));
    // And the newest record of all, when the window holds none.
    const ProgramRun after = runProgram(
        TABLEGROWTH_REPORT_BINARY, folder_,
        {.arguments = "--days 3 --prometheus -", .fakeTime = "2040-09-01 18:00:00"});
    // Two months later the window holds nothing, yet the newest record's time is still reported.
    EXPECT_NE(after.out.find("tablegrowth_last_record_timestamp_seconds{server=\"" +
                             sandbox().host + "\",schema=\"" + schema_ + "\"} " +
                             at("2040-07-05 12:00:00") + "\n"),
              std::string::npos)
        << after.out;
}

// As root, links owned by nobody in a folder nobody may write to are refused: their targets are
// neither written nor created, and nothing is printed.
TEST_F(ReportTest, LinksPlantedByAnotherAccountRedirectNothing) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::geteuid() != 0) GTEST_SKIP() << "needs root, to plant links as nobody";
    recordAWeek();
    // A folder another account may write to, with its links to a file of root's and to a
    // place where no file is yet.
    const fs::path drop = folder_ / "drop";
    fs::create_directories(drop);
    ASSERT_EQ(::chown(drop.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path precious = folder_ / "precious";
    std::ofstream(precious) << "precious\n";
    ::chmod(precious.c_str(), 0600);
    fs::create_symlink(precious, drop / "report.html");
    fs::create_symlink(folder_ / "new-file", drop / "m.prom");
    for (const char* link : {"report.html", "m.prom"})
        ASSERT_EQ(::lchown((drop / link).c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    // The HTML output comes first, so its refusal ends the run before the metrics link is reached.
    const ProgramRun run = report("--days 7 --html drop/report.html --prometheus drop/m.prom");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(" drop/report.html is a symbolic link of another account; it is not "
                           "followed\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(testing::fileText(precious), "precious\n");
    EXPECT_FALSE(fs::exists(folder_ / "new-file"));
    EXPECT_EQ(run.out, "") << "the run ends at the first file";
}

// A table made by hand allows NULL in _count. The second row gets _id 2, and the run fails with
// status 1 and names that id instead of reading the NULL as a number.
TEST_F(ReportTest, AHandMadeRecordWithoutACountIsNamed) {
    // A datastat made by hand, whose columns allow what the tool's never hold.
    adminExecute({"CREATE TABLE `" + schema_ +
                      "`.datastat (_id INT AUTO_INCREMENT PRIMARY KEY, _catalog VARCHAR(64), "
                      "_name VARCHAR(64), _comment VARCHAR(64), _count BIGINT, _inccount BIGINT, "
                      "_intday INT, _time DATETIME)",
                  "INSERT INTO `" + schema_ +
                      "`.datastat (_catalog, _name, _comment, _count, _inccount, _intday) "
                      "VALUES ('" +
                      schema_ + "', 'ok', '', 1, 0, 261207), ('" + schema_ +
                      "', 'broken', '', NULL, 0, 261207)"});
    const ProgramRun run = report("--days 7");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex(kStamp + "the datastat record with _id 2 has no _count \\(NULL\\)\n")))
        << run.err;
}

// Usage mistakes end with 2 and point at --help; a refused login ends with 1 and keeps the
// password out of the message.
TEST_F(ReportTest, FailuresEndWithTheirOwnExitStatus) {
    for (const std::string bad : {"--days 0", "--top x", "--nonsense", "extra"}) {
        const ProgramRun run = report(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
    EXPECT_NE(report("--help").out.find("--prometheus"), std::string::npos);
    EXPECT_EQ(report("--version").out, "tablegrowth-report 1.0.0\n");

    // The settings are rewritten with a wrong password for the same login, so the server refuses
    // the connection.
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
