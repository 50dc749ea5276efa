// tablegrowth-report --check as Icinga or Nagios run it: the exit status, the first line of
// standard output and its performance data, for each status.

#include <regex>
#include <string>

#include "report_run.h"

namespace tablegrowth {
namespace {

class CheckTest : public ReportTest {
protected:
    // Records of `name` on the 6th and the 7th of December at noon, `before` rows then `now`.
    void recordTwoDays(const std::string& name, std::int64_t before, std::int64_t now) {
        sql({"CREATE TABLE IF NOT EXISTS `" + name + "` (id INT)"});
        Database admin(adminLogin(schema_));
        ensureGrowthTable(admin);
        for (const auto& [key, count] : {std::pair{261206, before}, std::pair{261207, now}}) {
            const Day day = *dayOfKey(key);
            const auto stored = insertRecord(admin, {.schema = schema_,
                                                     .name = name,
                                                     .count = count,
                                                     .day = day,
                                                     .storedAt = localMoment(day, 12)});
            ASSERT_TRUE(stored.has_value()) << stored.error().message;
        }
    }

    // The check run at `moment` with `arguments`, as a check runner reads it.
    struct Checked {
        int status;
        std::string line;
    };
    Checked check(const std::string& arguments,
                  const std::string& moment = "2026-12-07 18:00:00") {
        const ProgramRun run =
            runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                       {.arguments = "--check " + arguments, .fakeTime = moment});
        // One line, with performance data after " | ".
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
        return {run.status, run.out.substr(0, run.out.find('\n'))};
    }
};

TEST_F(CheckTest, EachStatusAsACheckRunnerReadsIt) {
    recordTwoDays("orders", 10000, 10500);
    recordTwoDays("archive", 5000, 5000);
    const Checked ok = check("");
    EXPECT_EQ(ok.status, 0) << ok.line;
    EXPECT_TRUE(ok.line.starts_with("TABLEGROWTH OK - " + schema_ +
                                    ": 2 tables, 15,500 rows (+500), last census 2026-12-07 "
                                    "12:00 | 'age'="))
        << ok.line;
    // Six hours, and the seconds the faked clock ran on while the report started (more on a
    // loaded machine or under a sanitizer).
    const std::smatch age = [&] {
        std::smatch found;
        std::regex_search(ok.line, found,
                          std::regex("'age'=([0-9]+)s;;129600;0 'tables'=2;;;0 'rows'=15500;;;0 "));
        return found;
    }();
    ASSERT_FALSE(age.empty()) << ok.line;
    EXPECT_GE(std::stoll(age[1]), 21600);
    EXPECT_LT(std::stoll(age[1]), 21600 + 60);
    EXPECT_TRUE(ok.line.ends_with(" 'largest_growth'=5.0%;;;0 'largest_loss'=0.0%;;;0")) << ok.line;

    const Checked warning = check("--growth-warning 4 --growth-critical 10");
    EXPECT_EQ(warning.status, 1) << warning.line;
    EXPECT_TRUE(warning.line.starts_with(
        "TABLEGROWTH WARNING - orders grew by 5.0% at its last census (limit 4.0%); "))
        << warning.line;
    const Checked critical = check("--growth-warning 1 --growth-critical 5");
    EXPECT_EQ(critical.status, 2) << critical.line;

    // Two days later the census is late; --max-age moves the limit.
    const Checked late = check("", "2026-12-09 18:00:00");
    EXPECT_EQ(late.status, 2) << late.line;
    EXPECT_TRUE(late.line.starts_with(
        "TABLEGROWTH CRITICAL - no census since 2026-12-07 12:00, 2 days ago; "))
        << late.line;
    EXPECT_EQ(check("--max-age 60", "2026-12-09 18:00:00").status, 0);

    // A census that missed a table warns.
    sql({"CREATE TABLE missed (id INT)"});
    recordTwoDays("missed", 10, 10);
    adminExecute({"DELETE FROM `" + schema_ +
                  "`.datastat WHERE _name = 'missed' AND _intday = 261207"});
    const Checked incomplete = check("");
    EXPECT_EQ(incomplete.status, 1) << incomplete.line;
    EXPECT_NE(incomplete.line.find("the last census did not record 1 table: missed"),
              std::string::npos)
        << incomplete.line;
}

TEST_F(CheckTest, LaidRecordsNeitherSilenceNorSwampIt) {
    recordTwoDays("orders", 10000, 10500);
    // The census's login may insert into datastat: a record of the year 9999, and names by
    // the thousand that are no table.
    adminExecute({"INSERT INTO `" + schema_ + "`.datastat (_catalog, _name, _count, _intday, "
                  "_time) VALUES ('" + schema_ + "', 'orders', 1, 261207, '9999-12-31 23:59:59')",
                  "INSERT INTO `" + schema_ + "`.datastat (_catalog, _name, _count, _intday, "
                  "_time) SELECT '" + schema_ + "', CONCAT('made_', seq), seq, 261207, "
                  "'2026-12-07 12:00:00' FROM `" + schema_ + "`.seq_1_to_3000"});
    const std::string moment = "2026-12-09 18:00:00";
    const ProgramRun checked = runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                                          {.arguments = "--check", .fakeTime = moment});
    EXPECT_EQ(checked.status, 2) << checked.out;
    EXPECT_TRUE(checked.out.starts_with(
        "TABLEGROWTH CRITICAL - no census since 2026-12-07 12:00, 2 days ago; "))
        << checked.out;
    EXPECT_NE(checked.err.find("1 record of datastat stored after now (the latest: orders at "
                               "9999-12-31 23:59):\nno census has stored those yet"),
              std::string::npos)
        << checked.err;
    EXPECT_NE(checked.err.find("2000 more names recorded in datastat are no tables of " + schema_ +
                               " now (dropped, or records made by hand):\nthe report shows the "
                               "first 1000 of them by name only"),
              std::string::npos)
        << checked.err;

    // The figures: series of the tables alone, and a drop's for the names kept.
    const ProgramRun figures =
        runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                   {.arguments = "--prometheus figures.prom", .fakeTime = moment});
    ASSERT_EQ(figures.status, 0) << figures.err;
    const std::string text = testing::fileText(folder_ / "figures.prom");
    EXPECT_NE(text.find("tablegrowth_table_rows{server="), std::string::npos);
    std::istringstream lines(text);
    std::size_t made = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("table=\"made_") == std::string::npos) continue;
        ++made;
        EXPECT_TRUE(line.starts_with("tablegrowth_table_dropped_last_seen_timestamp_seconds{"))
            << line;
    }
    EXPECT_EQ(made, 1000u);
}

TEST_F(CheckTest, WithoutTheCatalogATableGoneForTwoCensusesIsGone) {
    recordTwoDays("orders", 10000, 10500);
    // Recorded on the 5th alone, then dropped: the censuses of the 6th and the 7th went
    // without it.
    sql({"CREATE TABLE dropped (id INT)"});
    Database admin(adminLogin(schema_));
    ASSERT_TRUE(insertRecord(admin, {.schema = schema_,
                                     .name = "dropped",
                                     .count = 3,
                                     .day = *dayOfKey(261205),
                                     .storedAt = localMoment(*dayOfKey(261205), 12)})
                    .has_value());
    sql({"DROP TABLE dropped"});
    adminExecute({"REVOKE SELECT ON `" + schema_ + "`.* FROM '" + schema_ + "'@'%'",
                  "GRANT SELECT ON `" + schema_ + "`.datastat TO '" + schema_ + "'@'%'"});
    const ProgramRun run =
        runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                   {.arguments = "--check", .fakeTime = "2026-12-07 18:00:00"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.out.starts_with("TABLEGROWTH OK - " + schema_ + ": 1 table, 10,500 rows"))
        << run.out;
    const ProgramRun terminal = runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                                           {.arguments = "--days 7",
                                            .fakeTime = "2026-12-07 18:00:00"});
    EXPECT_NE(terminal.out.find("not recorded since 12-05 (dropped or renamed?)"),
              std::string::npos)
        << terminal.out;
}

TEST_F(CheckTest, WhatCannotBeCheckedIsUnknown) {
    // No datastat yet.
    const Checked empty = check("");
    EXPECT_EQ(empty.status, 3) << empty.line;
    EXPECT_EQ(empty.line, "TABLEGROWTH UNKNOWN - no growth records of " + schema_ +
                              ": tablegrowth has not run on it");
    // No connection: a wrong password.
    writeConfig(schema_, "not-the-password");
    const Checked refused = check("");
    EXPECT_EQ(refused.status, 3) << refused.line;
    EXPECT_TRUE(refused.line.starts_with("TABLEGROWTH UNKNOWN - ")) << refused.line;
    EXPECT_NE(refused.line.find("Access denied"), std::string::npos) << refused.line;
    // Bad arguments.
    const Checked bad = check("--growth-warning lots");
    EXPECT_EQ(bad.status, 3) << bad.line;
    EXPECT_TRUE(bad.line.starts_with("TABLEGROWTH UNKNOWN - bad arguments: ")) << bad.line;
}

}  // namespace
}  // namespace tablegrowth
