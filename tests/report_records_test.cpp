// The report end to end: the records it reads, as the census left them or as hands and dumps
// changed them.

#include "report_run.h"

namespace tablegrowth {
namespace {

TEST_F(ReportTest, ACensusThatFailedPartWayIsNotADrop) {
    auto runCensus = [&](const std::string& day) { return census(day + " 09:00:00"); };
    std::vector<std::string> tables;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        tables.push_back(std::string("CREATE TABLE `") + name + "` (id INT)");
        tables.push_back(std::string("INSERT INTO `") + name + "` SELECT seq FROM seq_1_to_1000");
    }
    sql(tables);
    ASSERT_EQ(runCensus("2026-12-05").status, 0);
    ASSERT_EQ(runCensus("2026-12-06").status, 0);
    // A table that cannot be counted: the next census stops there, after some tables.
    sql({"CREATE TABLE base1 (id INT) ENGINE=MyISAM",
         "CREATE TABLE broken (id INT) ENGINE=MRG_MyISAM UNION=(base1)", "DROP TABLE base1"});
    const ProgramRun failed = runCensus("2026-12-07");
    ASSERT_EQ(failed.status, 1);
    ASSERT_NE(failed.err.find("Error 1168"), std::string::npos) << failed.err;

    const ProgramRun run = report("--days 3");
    EXPECT_EQ(run.status, 0) << run.err;
    // Every table still has its 1,000 rows: none is shown dropped, none changed.
    EXPECT_EQ(run.out.find("-1,000"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("dropped"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("8 tables, 8,000 rows (0)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("not recorded since 12-06"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nincomplete census 2026-12-07: "), std::string::npos) << run.out;
}

TEST_F(ReportTest, ADroppedTableLeavesTheTotalsWhereTheCatalogShowsIt) {
    auto runCensus = [&](const std::string& day) { return census(day + " 00:30:00"); };
    sql({"CREATE TABLE a (id INT PRIMARY KEY)", "INSERT INTO a SELECT seq FROM seq_1_to_1000",
         "CREATE TABLE b LIKE a", "INSERT INTO b SELECT * FROM a",
         "CREATE TABLE app_customer_notification_methods LIKE a",
         "CREATE TABLE app_customer_notifications LIKE a",
         "INSERT INTO app_customer_notifications SELECT seq FROM seq_1_to_500"});
    ASSERT_EQ(runCensus("2026-12-01").status, 0);
    sql({"INSERT INTO app_customer_notification_methods SELECT seq+1000 FROM seq_1_to_300"});
    ASSERT_EQ(runCensus("2026-12-02").status, 0);
    sql({"INSERT INTO app_customer_notification_methods SELECT seq+2000 FROM seq_1_to_300",
         "DROP TABLE b"});
    ASSERT_EQ(runCensus("2026-12-03").status, 0);
    const auto morning = [&](const std::string& arguments) {
        return runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                          {.arguments = arguments, .fakeTime = "2026-12-03 08:00:00"});
    };

    // The report's login may read the schema, so the catalog shows every table it has.
    const ProgramRun seen = morning("--html page.html --prometheus metrics.prom");
    EXPECT_EQ(seen.status, 0) << seen.err;
    EXPECT_EQ(seen.err, "");
    EXPECT_NE(seen.out.find("3 tables, 2,100 rows (-400), "), std::string::npos) << seen.out;
    EXPECT_NE(seen.out.find("\nb "), std::string::npos) << seen.out;
    EXPECT_NE(seen.out.find("-1,000"), std::string::npos) << seen.out;
    EXPECT_NE(seen.out.find("dropped after 12-02\n"), std::string::npos) << seen.out;
    EXPECT_EQ(seen.out.find("incomplete"), std::string::npos) << seen.out;
    EXPECT_EQ(seen.out.find("not recorded since"), std::string::npos) << seen.out;
    const std::string page = testing::fileText(folder_ / "page.html");
    EXPECT_NE(page.find("3 tables, 2,100 rows (-400)"), std::string::npos);
    EXPECT_NE(page.find("dropped after 12-02"), std::string::npos);
    // The metrics: the dropped table holds no rows, and the rows add up as the title says.
    const std::string metrics = testing::fileText(folder_ / "metrics.prom");
    EXPECT_EQ(metrics.find("tablegrowth_table_rows{server=\"" + sandbox().host + "\",schema=\"" +
                           schema_ + "\",table=\"b\"}"),
              std::string::npos)
        << metrics;
    std::int64_t rows = 0;
    std::istringstream lines(metrics);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("tablegrowth_table_rows{") && line.find("\"datastat\"") == std::string::npos)
            rows += std::stoll(line.substr(line.rfind(' ') + 1));
    }
    EXPECT_EQ(rows, 2100) << metrics;
    // The CSV's last day holds the same tables.
    const ProgramRun csv = morning("--csv");
    EXPECT_EQ(csv.out.find("2026-12-03," + schema_ + ",b,"), std::string::npos) << csv.out;

    // A login that may read datastat alone sees no other table in the catalog: the table is
    // not recorded since, as a failed census would leave it, and the log names the grant.
    adminExecute({"REVOKE SELECT ON `" + schema_ + "`.* FROM '" + schema_ + "'@'%'",
                  "GRANT SELECT ON `" + schema_ + "`.datastat TO '" + schema_ + "'@'%'"});
    const ProgramRun blind = morning("");
    EXPECT_EQ(blind.status, 0) << blind.err;
    EXPECT_NE(blind.out.find("4 tables, 3,100 rows (+600)\n"), std::string::npos) << blind.out;
    EXPECT_NE(blind.out.find("not recorded since 12-02"), std::string::npos) << blind.out;
    EXPECT_NE(blind.out.find("\nincomplete census 2026-12-03: 1 of 4 tables not recorded: b\n"),
              std::string::npos)
        << blind.out;
    EXPECT_NE(blind.err.find("GRANT REFERENCES ON\n`" + schema_ + "`.* to it tells them apart\n"),
              std::string::npos)
        << blind.err;

    // REFERENCES on the schema reads no row, and lets the catalog tell again.
    adminExecute({"GRANT REFERENCES ON `" + schema_ + "`.* TO '" + schema_ + "'@'%'"});
    const ProgramRun told = morning("");
    EXPECT_NE(told.out.find("3 tables, 2,100 rows (-400), "), std::string::npos) << told.out;
    EXPECT_EQ(told.err, "");
}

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
    EXPECT_NE(run.out.find("orders      300  16.0 KiB    +200"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("elsewhere"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("undated"), std::string::npos) << run.out;
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex(kStamp +
                            "2 records of other schemas in datastat were left out:\nthe "
                            "report shows " +
                            schema_ + " only\n")))
        << run.err;
}

TEST_F(ReportTest, RecordsOfAnyIdAndOfAfter2038AreRead) {
    sql({"CREATE TABLE orders (id INT)"});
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
    const auto metric = [&](const std::string& out, const std::string& name) {
        const std::string series = name + "{server=\"" + sandbox().host + "\",schema=\"" +
                                   schema_ + "\",table=\"orders\"} ";
        const size_t at = out.find(series);
        if (at == std::string::npos) return std::string("missing");
        return out.substr(at + series.size(), out.find('\n', at) - at - series.size());
    };
    const ProgramRun december = report("--days 7 --prometheus -");
    EXPECT_EQ(december.status, 0) << december.err;
    EXPECT_EQ(metric(december.out, "tablegrowth_table_rows_change_window"), "3") << december.out;
    EXPECT_EQ(metric(december.out, "tablegrowth_table_rows_previous"), "7");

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
    EXPECT_NE(after.out.find("tablegrowth_last_record_timestamp_seconds{server=\"" +
                             sandbox().host + "\",schema=\"" + schema_ + "\"} " +
                             at("2040-07-05 12:00:00") + "\n"),
              std::string::npos)
        << after.out;
}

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

}  // namespace
}  // namespace tablegrowth
