// The report end to end: each of its forms over one week of records (terminal, one table,
// CSV, metrics, the page in a browser).

#include "report_run.h"

namespace tablegrowth {
namespace {

// The expected lines show recordAWeek's census days as 12-01 to 12-07 without the 4th: orders'
// trend has six bars, while old_log's stops at four.
TEST_F(ReportTest, TerminalReportRanksTablesByGrowth) {
    recordAWeek();
    const ProgramRun run = report("--days 7");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // 865 rows is 300 + 21 + 44 + 500, and +215 is 200 + 21 - 6 + 0. The 80.0 KiB is five 16 KiB
    // pages, datastat's counted even though it is not among the 4 tables.
    const std::string title =
        "tg_report_TerminalReportRanksTablesByGrowth: 2026-12-01 to 2026-12-07 "
        "(7 days, 6 with a census), 4 tables, 865 rows (+215), 80.0 KiB\n"
        "incomplete census 2026-12-06: 1 of 4 tables not recorded: old_log\n";
    // The sizes are the catalog's: a page of 16 KiB for each small table, datastat among them.
    EXPECT_EQ(run.out, title +
                           "table      rows      size  change  per day        %  trend\n"
                           "orders      300  16.0 KiB    +200    +33.3  +200.0%  ▁▁▂▂▃█\n"
                           "new_table    21  16.0 KiB     +21     +5.2              ▁▅█  new\n"
                           "客户表       44  16.0 KiB      -6     -1.0   -12.0%  █▇▆▃▂▁  shrinking\n"
                           "old_log     500  16.0 KiB       0      0.0     0.0%  ▁▁▁▁    not "
                           "recorded since 12-05\n");
    // A window from before 2000 starts in 2000: day keys name no earlier year. Its first
    // census day is 30 November, which recorded orders alone (999 rows): the other tables
    // count as new from there (-699 + 21 + 44 + 500).
    const ProgramRun all = report("--days 36500");
    // Only the status and the title, up to its first newline, are checked here.
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')),
              schema_ +
                  ": 2000-01-01 to 2026-12-07 (9838 days, 7 with a census), 4 tables, 865 "
                  "rows (-134), 80.0 KiB");
    // A window whose first day had no census starts from each table's record before it.
    const ProgramRun missed = report("--days 4");
    // --days 4 covers 12-04 to 12-07, and the 4th had no census, so orders starts from its 12-03
    // record of 120: 300 - 120 = +180.
    EXPECT_NE(missed.out.find("\norders      300  16.0 KiB    +180"), std::string::npos)
        << missed.out;
    // new_table has no record before 12-05, so it starts from zero and keeps its whole +21.
    EXPECT_NE(missed.out.find("\nnew_table    21  16.0 KiB     +21"), std::string::npos)
        << missed.out;
    // 客户表 had 48 rows on 12-03, so 44 - 48 gives -4; over the seven days it fell from 50, which
    // gives the -6 above.
    EXPECT_NE(missed.out.find("\n客户表       44  16.0 KiB      -4"), std::string::npos)
        << missed.out;
    // The columns are sized for the rows shown. With orders alone the name column narrows to
    // "table   ", and the other tables collapse into one summary line.
    const ProgramRun top = report("--days 7 --top 1");
    EXPECT_EQ(top.out, title +
                           "table   rows      size  change  per day        %  trend\n"
                           "orders   300  16.0 KiB    +200    +33.3  +200.0%  ▁▁▂▂▃█\n"
                           // old_log, missed by the last census, is unchanged all the same.
                           "… 3 more tables, 1 of them unchanged\n");
}

TEST_F(ReportTest, OneTableDayByDay) {
    recordAWeek();
    // The days column counts days since the table's previous census. 12-05 follows 12-03 across
    // the missed 4th, so its +20 spans 2. The first line has neither change nor days.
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
                           "2026-12-07   300    +150     1\n"
                           "size: 16.0 KiB (data 16.0 KiB, index 0 B)\n");
    // A table with no records in the window gets a single line instead of an empty table.
    EXPECT_EQ(report("--days 7 --table nowhere").out,
              schema_ + ".nowhere: no growth records from 2026-12-01 to 2026-12-07\n");
}

TEST_F(ReportTest, CsvHasALinePerTableAndDay) {
    recordAWeek();
    // --days 3 covers 12-05 to 12-07. Lines are grouped by table, sorted by name as bytes, then by
    // date. Each table's first line in the window leaves change and days empty, and every line
    // ends in CRLF.
    const ProgramRun run = report("--days 3 --csv");
    EXPECT_EQ(run.status, 0) << run.err;
    // old_log has one line only, because its last census record is 12-05.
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

// The cases that take long (a browser, promtool's rule tests), labelled slow.
class SlowReportTest : public ReportTest {};

// Slow: the shipped rules' own tests evaluate week-long series minute by minute.
TEST_F(SlowReportTest, PrometheusFileParsesWithTheFormatsOwnParser) {
    recordAWeek();
    // The file is written in folder_, where it is read back below.
    const ProgramRun run = report("--days 7 --prometheus tablegrowth.prom");
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path file = folder_ / "tablegrowth.prom";
    // Python's prometheus_client parser reads the file and prints each sample as its type, its
    // name, its table label (or - when it has none) and its value. A parse error would leave the
    // output short of what is expected below.
    const std::string samples = runCommand(
        "/usr/bin/python3 -c 'import sys; from prometheus_client.parser import "
        "text_string_to_metric_families as parse\n"
        "for family in parse(open(sys.argv[1]).read()):\n"
        "  for s in family.samples: print(family.type, s.name, s.labels.get(\"table\", \"-\"), "
        "s.value)' " +
        file.string());
    // Census timestamps are checked as noon local time on their day. at gives that moment as epoch
    // seconds with .0 appended, the way Python prints the parsed float, and tr drops date's
    // newline.
    const auto at = [](const char* day) {
        return runCommand(std::string("TZ=:/etc/localtime date -d '") + day +
                          " 12:00:00' +%s.0 | tr -d '\\n'");
    };
    // When the report wrote the file: the time it ran at, which the clock-faking wrapper lets
    // run on from 18:00:00, by a second or so on a loaded machine.
    const std::string reportLine = "gauge tablegrowth_report_timestamp_seconds - ";
    // The report's own timestamp differs from run to run, so it is cut out of the parsed output,
    // from after its label text to the end of its line, and checked against a range instead.
    const size_t reportAt = samples.find(reportLine);
    ASSERT_NE(reportAt, std::string::npos) << samples;
    const std::string madeAt =
        samples.substr(reportAt + reportLine.size(),
                       samples.find('\n', reportAt) - reportAt - reportLine.size());
    // The faked clock starts at 18:00:00 on 12-07, and the time the file was made must fall within
    // the minute after it.
    const double ranAt = std::stod(runCommand(
        "TZ=:/etc/localtime date -d '2026-12-07 18:00:00' +%s | tr -d '\\n'"));
    EXPECT_GE(std::stod(madeAt), ranAt);
    EXPECT_LT(std::stod(madeAt), ranAt + 60);
    // Samples come grouped by metric, with tables in name order within each; old_log's last census
    // is 12-05 and its previous one 12-03. The census span of 518400 is 6 days of 86400 seconds,
    // 12-01 to 12-07, and the schema size of 81920 is five pages of 16384.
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
                  // A page of data and no index each, as the catalog says; datastat too.
                  "gauge tablegrowth_table_size_bytes new_table 16384.0\n"
                  "gauge tablegrowth_table_size_bytes new_table 0.0\n"
                  "gauge tablegrowth_table_size_bytes old_log 16384.0\n"
                  "gauge tablegrowth_table_size_bytes old_log 0.0\n"
                  "gauge tablegrowth_table_size_bytes orders 16384.0\n"
                  "gauge tablegrowth_table_size_bytes orders 0.0\n"
                  "gauge tablegrowth_table_size_bytes 客户表 16384.0\n"
                  "gauge tablegrowth_table_size_bytes 客户表 0.0\n"
                  "gauge tablegrowth_schema_size_bytes - 81920.0\n"
                  "gauge tablegrowth_schema_rows - 865.0\n"
                  "gauge tablegrowth_schema_tables - 4.0\n"
                  "gauge tablegrowth_window_census_span_seconds - 518400.0\n"
                  "gauge tablegrowth_last_record_timestamp_seconds - " +
                  at("2026-12-07") +
                  "\n"
                  "gauge tablegrowth_census_tables_not_recorded - 1.0\n"
                  "gauge tablegrowth_report_timestamp_seconds - " +
                  madeAt + "\n");
    // The server label is the address the report connects to.
    EXPECT_NE(testing::fileText(file).find("{server=\"" + sandbox().host + "\",schema=\""),
              std::string::npos);

    // Prometheus' own tools: the file's format, and the shipped alert rules run on its series.
    int status = -1;
    // promtool reads the file on standard input, and its output goes into the failure message.
    const std::string lint =
        runCommand("promtool check metrics < " + file.string() + " 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    // A promtool rule-test file is built from the metrics themselves, against the shipped rules,
    // with one-minute steps.
    std::string tests =
        "rule_files:\n  - " + testing::sourceDirectory() +
        "/contrib/prometheus/tablegrowth-rules.yml\nevaluation_interval: 1m\ntests:\n"
        "  - interval: 1m\n    input_series:\n";
    std::istringstream lines(testing::fileText(file));
    for (std::string line; std::getline(lines, line);) {
        // Blank lines and # lines (help and type) are not series.
        if (line.empty() || line[0] == '#') continue;
        // The value is the text after the last space, so label values that hold spaces still stay
        // in the series part.
        const size_t value = line.rfind(' ');
        // In promtool's notation, value x10 holds the value for ten more steps, eleven samples a
        // minute apart, so the rules still see it at the 5m evaluation.
        tests += "      - series: '" + line.substr(0, value) + "'\n        values: '" +
                 line.substr(value + 1) + "x10'\n";
    }
    // Expected alerts carry the series' server and schema labels as the metrics file writes them.
    const std::string labels = "server: \"" + sandbox().host + "\", schema: " + schema_;
    // The week's last census missed old_log: one alert for the census; orders doubled, but
    // from too few rows to matter.
    tests +=
        "    alert_rule_test:\n"
        "      - eval_time: 5m\n        alertname: TablegrowthTableGrowingFastRelative\n"
        "        exp_alerts: []\n"
        "      - eval_time: 5m\n        alertname: TablegrowthCensusIncomplete\n"
        "        exp_alerts:\n          - exp_labels: {severity: warning, " +
        labels + ", tables: old_log}\n            exp_annotations:\n              summary: \"" +
        "the last census of " + schema_ + " on " + sandbox().host +
        " did not record 1 table: old_log\"\n"
        "              description: \"Tables that exist were not recorded: the census failed "
        "or was stopped before them. Its log says why.\"\n"
        "              runbook: \"README.md, What each alert means: "
        "TablegrowthCensusIncomplete\"\n"
        "      - eval_time: 5m\n        alertname: TablegrowthTableShrank\n        exp_alerts: []\n"
        "      - eval_time: 5m\n        alertname: TablegrowthTableGrowingFast\n        "
        "exp_alerts: []\n";
    // The temporary stream is closed at the end of this statement, before promtool reads the file.
    std::ofstream(folder_ / "rules-test.yml") << tests;
    const std::string tested = runCommand(
        "promtool test rules " + (folder_ / "rules-test.yml").string() + " 2>&1", &status);
    // Both promtool's output and the generated YAML go into the failure message.
    EXPECT_EQ(status, 0) << tested << tests;
    // Long after the census stopped, the file still says when it last ran.
    const ProgramRun later =
        runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                   {.arguments = "--days 3 --prometheus -", .fakeTime = "2026-12-20 18:00:00"});
    // Run 13 days later with --days 3, the window from 12-18 to 12-20 holds no census, yet
    // last_record_timestamp_seconds must still give 12-07.
    EXPECT_EQ(later.status, 0) << later.err;
    // The report's own text writes whole seconds, so at's trailing .0 is cut off before the match.
    EXPECT_NE(later.out.find("\ntablegrowth_last_record_timestamp_seconds{server=\"" +
                             sandbox().host + "\",schema=\"" + schema_ + "\"} " +
                             at("2026-12-07").substr(0, at("2026-12-07").size() - 2) + "\n"),
              std::string::npos)
        << later.out;
    // The shipped rules' own test file is run from their folder, where it sits beside the rules.
    const std::string shipped = runCommand("cd " + testing::sourceDirectory() +
                                               "/contrib/prometheus && promtool test rules "
                                               "tablegrowth-rules.test.yml 2>&1",
                                           &status);
    EXPECT_EQ(status, 0) << shipped;
    // --lint=all with --lint-fatal turns any lint finding into a failing exit status.
    const std::string linted = runCommand("promtool check rules --lint=all --lint-fatal " +
                                              testing::sourceDirectory() +
                                              "/contrib/prometheus/tablegrowth-rules.yml 2>&1",
                                          &status);
    EXPECT_EQ(status, 0) << linted;
}

TEST_F(ReportTest, JsonIsOneDocumentThatPythonReads) {
    recordAWeek();
    // The redirect writes report.json in folder_, where the Python below opens it.
    const ProgramRun run = report("--days 7 --json > report.json");
    EXPECT_EQ(run.status, 0) << run.err;
    int status = -1;
    // Python's json module must read the whole output as one document. The script prints the
    // totals and the number of census days, then for each table its name, rows, change,
    // not_recorded_since (None for null) and data bytes.
    const std::string read = runCommand(
        "/usr/bin/python3 -c 'import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "print(d[\"totals\"][\"tables\"], d[\"totals\"][\"rows\"],\n"
        "      len(d[\"window\"][\"census_days\"]))\n"
        "for t in d[\"tables\"]:\n"
        "  print(t[\"name\"], t[\"rows\"], t[\"change\"], t[\"not_recorded_since\"],\n"
        "        t[\"size\"][\"data_bytes\"])' " +
            (folder_ / "report.json").string() + " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << read;
    // Tables come in the terminal report's order, and only old_log, missed by the last census, has
    // a not_recorded_since date.
    EXPECT_EQ(read,
              "4 865 6\n"
              "orders 300 200 None 16384\n"
              "new_table 21 21 None 16384\n"
              "客户表 44 -6 None 16384\n"
              "old_log 500 0 2026-12-05 16384\n");
    // --json and --csv together are refused with status 2.
    EXPECT_EQ(report("--json --csv").status, 2);
}

// The late notice leads every form: the terminal text, and the body of the HTML page with
// role=alert.
TEST_F(ReportTest, ALateCensusIsTheFirstThingSaid) {
    recordAWeek(261205);  // and none since: 54 hours before the report
    const std::string late = "no census since 2026-12-05 12:00, 2 days ago";
    const ProgramRun run = report("--days 7 --html page.html");
    // Without --max-age, a late census is reported but not treated as a failure.
    EXPECT_EQ(run.status, 0) << "late, but no --max-age asked for a status";
    EXPECT_TRUE(run.out.starts_with(late + "\n" + schema_ + ": ")) << run.out;
    EXPECT_NE(testing::fileText(folder_ / "page.html")
                  .find("<body>\n<p class=\"late\" role=\"alert\">" + late + "</p>"),
              std::string::npos);
    // 54 hours exceeds --max-age 48, so the report exits 3 and still prints the late line first.
    const ProgramRun strict = report("--days 7 --max-age 48");
    EXPECT_EQ(strict.status, 3);
    EXPECT_TRUE(strict.out.starts_with(late)) << strict.out;
    // Within --max-age 60 the late line is left out, and the output starts with the title.
    const ProgramRun lenient = report("--days 7 --max-age 60");
    EXPECT_EQ(lenient.status, 0);
    EXPECT_TRUE(lenient.out.starts_with(schema_ + ": ")) << lenient.out;
}

// --days 1 covers 12-07 only. The previous values come from each table's census before the window,
// such as orders' 150 of 12-06.
TEST_F(ReportTest, AOneDayWindowStillGivesEachTablesCensusBefore) {
    recordAWeek();
    const ProgramRun run = report("--days 1 --prometheus -");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string labels =
        "{server=\"" + sandbox().host + "\",schema=\"" + schema_ + "\",table=\"orders\"}";
    // The report's own text format writes integers without a fractional part.
    EXPECT_NE(run.out.find("\ntablegrowth_table_rows_previous" + labels + " 150\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\ntablegrowth_table_previous_census_timestamp_seconds" + labels),
              std::string::npos)
        << run.out;
}

// With no records, the title still gives the default 30-day window, 2026-11-08 to 2026-12-07, and
// the status stays 0.
TEST_F(ReportTest, WithoutRecordsTheReportSaysSo) {
    const ProgramRun missing = report("");
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out, schema_ +
                               ": 2026-11-08 to 2026-12-07 (30 days, 0 with a census), no "
                               "growth records\n");
    // stderr holds one line: a prefix matched by kStamp, then the note that datastat is missing.
    EXPECT_TRUE(
        std::regex_match(missing.err, std::regex(kStamp + schema_ +
                                                 " has no table datastat yet: tablegrowth has not "
                                                 "run on it\n")))
        << missing.err;
    // Once datastat exists but is empty, the title says the same, yet stderr stays empty.
    recordAWeek();
    adminExecute({"DELETE FROM `" + schema_ + "`.datastat"});
    const ProgramRun empty = report("--days 7");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "");
    EXPECT_NE(empty.out.find("no growth records"), std::string::npos);
}

TEST_F(SlowReportTest, PageOpensInABrowserWithItsChartsAndTable) {
    recordAWeek();
    const ProgramRun run = report("--days 7 --html report.html");
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(folder_ / "report.html");
    std::stringstream page;
    page << in.rdbuf();
    // The page must stand on its own: no script, and nothing pulled in by a source, link, url() or
    // @import.
    EXPECT_EQ(page.str().find("<script"), std::string::npos);
    for (const char* outside : {"src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.str().find(outside), std::string::npos) << "the page loads " << outside;
    // The checks above need no browser and run even when chromium is absent.
    if (runCommand("command -v chromium").empty()) GTEST_SKIP() << "chromium is not installed";
    // The browser's own temporary folders go in one of the test's, removed at its end; a short
    // one, as the browser keeps a socket there (a socket's path holds 107 bytes at most).
    char made[] = "/tmp/tablegrowth-browser-XXXXXX";
    // mkdtemp replaces the XXXXXX in made, in place, with the folder it creates.
    ASSERT_NE(::mkdtemp(made), nullptr);
    // Its destructor removes the folder when the test leaves this scope, including an ASSERT's
    // early return.
    const struct Removed {
        fs::path folder;
        ~Removed() { fs::remove_all(folder); }
    } browserTmp{made};
    const std::string tmp = "TMPDIR=" + browserTmp.folder.string() + " ";
    const std::string browser = tmp +
        "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir=" +
        (folder_ / "browser").string() + " --window-size=1000,1000 ";
    const std::string url = "file://" + (folder_ / "report.html").string();
    // A browser on a loaded machine may give up on its first start: it is asked three times.
    std::string dom;
    // Each try replaces dom, and the loop stops once the dump holds the table's end.
    for (int attempt = 0; attempt < 3 && dom.find("</table>") == std::string::npos; ++attempt)
        dom = runCommand(browser + "--dump-dom " + url + " 2>/dev/null");
    EXPECT_NE(dom.find("<figure id=\"total-rows\">"), std::string::npos) << dom;
    // Counts occurrences by searching again from one byte past each find.
    const auto count = [&](const std::string& what) {
        size_t found = 0;
        for (size_t at = dom.find(what); at != std::string::npos; at = dom.find(what, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("<svg class=\"chart"), 5u)
        << "the total (wide and narrow) and the three tables that changed: old_log, missed by "
           "the last census, did not";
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
    // 865 is the week's total rows on its last census day, 12-07.
    EXPECT_NE(dom.find("<title>2026-12-07: 865 rows</title></circle>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<p class=\"fresh\">Made "), std::string::npos);
    EXPECT_NE(dom.find("; last census 2026-12-07 "), std::string::npos) << dom;
    EXPECT_NE(dom.find("<th class=\"n\">last day</th>"), std::string::npos);
    // The browser writes the DOM back with quotes in text as they are.
    for (const std::string row :
         {"<td class=\"name\"><bdi>orders</bdi></td><td class=\"n rows\" data-unit=\" rows\">300</td>",
          "<td class=\"comment\"><bdi>订单, \"all\"</bdi></td></tr>",
          "<td class=\"name\"><bdi>客户表</bdi></td><td class=\"n rows\" data-unit=\" rows\">44</td>",
          "<td class=\"mark\">not recorded since 12-05</td>"})
        EXPECT_NE(dom.find(row), std::string::npos) << row;
    // Screenshots are retried like the DOM dump, until the file exists or three tries are spent.
    for (int attempt = 0; attempt < 3 && !fs::exists(folder_ / "page.png"); ++attempt)
        runCommand(browser + "--screenshot=" + (folder_ / "page.png").string() + " " + url +
                   " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(folder_ / "page.png"));
    // A blank page of this size compresses to a few KB; charts and text take far more.
    EXPECT_GT(fs::file_size(folder_ / "page.png"), 20000u);
    // On a phone's width (one card a table), kept as phone.png.
    const std::string phone = tmp +
        "chromium --headless --no-sandbox --disable-gpu --disable-quic "
        "--no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --user-data-dir=" +
        (folder_ / "browser").string() + " --window-size=390,1200 ";
    for (int attempt = 0; attempt < 3 && !fs::exists(folder_ / "phone.png"); ++attempt)
        runCommand(phone + "--screenshot=" + (folder_ / "phone.png").string() + " " + url +
                   " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(folder_ / "phone.png"));
    EXPECT_GT(fs::file_size(folder_ / "phone.png"), 20000u);
}

TEST_F(SlowReportTest, PageShowsItsNumbersOnAWideScreenAndAPhone) {
    recordAWeek();
    // What pushed the numbers out: a long comment, Latin and Chinese, millions of rows, and a
    // long name.
    sql({"CREATE TABLE icinga_contactnotificationmethods (id INT)", "CREATE TABLE page (id INT)"});
    Database admin(adminLogin(schema_));
    std::string chinese;
    // 30 repeats of two characters, 60 in all.
    for (int i = 0; i < 30; ++i) chinese += "注释";
    // icinga_contactnotificationmethods grows by 1000 rows a day, from 2692235 to 2698235 on
    // 12-07, while page has 8, 24 and 56 rows.
    for (const int key : {261201, 261203, 261207}) {
        const Day day = *dayOfKey(key);
        ASSERT_TRUE(insertRecord(admin, {.schema = schema_,
                                         .name = "icinga_contactnotificationmethods",
                                         .comment = chinese,
                                         .count = 2692235 + 1000 * (key - 261201),
                                         .day = day})
                        .has_value());
        ASSERT_TRUE(insertRecord(admin, {.schema = schema_,
                                         .name = "page",
                                         .comment = "Wiki pages, one row each, with their "
                                                    "latest revision and the namespace they live in",
                                         .count = 8 * (key - 261200),
                                         .day = day})
                        .has_value());
    }
    // A long name with a long comment, missed by the last census: its mark must stay in view.
    sql({"CREATE TABLE host_snmp_cache_interface_traffic_counters_by_day (id INT)"});
    // Only 12-01 and 12-03, with 150000 and 170000 rows, so the censuses from 12-05 on leave this
    // table out.
    for (const int key : {261201, 261203}) {
        ASSERT_TRUE(insertRecord(admin, {.schema = schema_,
                                         .name = "host_snmp_cache_interface_traffic_counters_by_day",
                                         .comment = "Traffic counters of every interface of every "
                                                    "host, one row a poll, kept for ninety days",
                                         .count = 150000 + 10000 * (key - 261201),
                                         .day = *dayOfKey(key)})
                        .has_value());
    }
    const ProgramRun run = report("--days 7 --html report.html");
    ASSERT_EQ(run.status, 0) << run.err;
    int status = -1;
    const std::string measured = runCommand("/usr/bin/python3 " + testing::sourceDirectory() +
                                                "/tests/page_layout.py " +
                                                (folder_ / "report.html").string() + " 2>&1",
                                            &status);
    // page_layout.py checks the page's layout; an exit status of 77 is taken as a skip, with its
    // output as the reason.
    if (status == 77) GTEST_SKIP() << measured;
    EXPECT_EQ(status, 0) << measured;
}

}  // namespace
}  // namespace tablegrowth
