// The report end to end: what it is given besides the records (options, names, the folders it
// writes to) and how it fails.

#include "report_run.h"

namespace tablegrowth {
namespace {

// A table name holding raw control bytes, built on the server with CHAR(27) and CHAR(7) so no
// shell or C++ escape touches them, is filed under this schema on key 261207. The report must
// print such bytes as visible text and never hand them to the terminal.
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
    // On a terminal each control byte is shown as a backslash, an x and two hex digits; the
    // doubled backslashes in the literal search for that visible text, not for the bytes.
    EXPECT_NE(run.find("evil\\x1b]0;owned\\x07\\x1b[2J"), std::string::npos) << run;
    // The raw sequences may appear nowhere in the captured output, so no line of the report passes
    // the stored name through unchanged.
    EXPECT_EQ(run.find("\x1b]0;"), std::string::npos) << "the window's title can be set";
    EXPECT_EQ(run.find("\x1b[2J"), std::string::npos) << "the screen can be wiped";
    // Colour codes still come out, so the pseudo-terminal counts as a terminal: escaping applies
    // to names, not to the whole stream.
    EXPECT_NE(run.find("\x1b[32m"), std::string::npos) << "a terminal gets colours";

    // CSV and metrics on a terminal show the name as text too; into a pipe, byte for byte.
    for (const char* form : {"--csv", "--prometheus -",
                             "--csv --table \"$(printf 'evil\\033]0;owned\\007\\033[2J')\""}) {
        SCOPED_TRACE(form);
        // The command goes into a script so that sh expands the third form's $(printf ...),
        // turning its octal escapes into the same raw bytes as the stored name, and so that one
        // command can run both under script and into a pipe.
        std::ofstream(folder_ / "run.sh")
            << "ASAN_OPTIONS=verify_asan_link_order=0 faketime '2026-12-07 18:00:00' "
            << TABLEGROWTH_REPORT_BINARY << " --days 7 " << form << "\n";
        const std::string cd = "cd '" + folder_.string() + "' && ";
        // Under script standard output is a terminal, so CSV and metrics must escape the name as
        // the table does.
        const std::string shown = runCommand(cd + "script -qec 'sh run.sh' /dev/null");
        // In a label the escape's own backslash is escaped again: "evil\\x1b]0;...".
        EXPECT_NE(shown.find("x1b]0;owned"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\x1b]0;"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\x1b[2J"), std::string::npos) << shown;
        // Through cat standard output is no terminal, and the name must come out byte for byte:
        // the escaping depends on where the output goes, not on the format.
        const std::string piped = runCommand(cd + "sh run.sh | cat");
        EXPECT_NE(piped.find("evil\x1b]0;owned\x07\x1b[2J"), std::string::npos) << piped;
    }
}

// Seven long names that share their start, some also their end, checked at 80 and 100 columns:
// every line must fit the width, every table gets a line, and no two shortened names may read
// alike.
TEST_F(ReportTest, NamesStayReadableAndLinesFitTheTerminal) {
    // Icinga's tables: long names that share their start, three of them also their end.
    const std::vector<std::string> names = {
        "icinga_contactnotifications",          "icinga_contactnotificationmethods",
        "icinga_contactnotificationsmethods",   "icinga_servicechecks_history",
        "icinga_servicechecks_histories",       "icinga_hoststatus"};
    std::vector<std::string> create;
    // Each name is a real table, so the catalog shows all of them present and none is reported
    // dropped.
    for (const std::string& name : names) create.push_back("CREATE TABLE " + name + " (id INT)");
    create.push_back("CREATE TABLE icinga_statehistory_long_retention_archive (id INT)");
    sql(create);
    Database admin(adminLogin(schema_));
    ensureGrowthTable(admin);
    // Twenty-three days of records. Table i holds 1000 * i + d * d rows on day d, so it grows by
    // 2d - 1 a day; for i = 1 on d = 3 that is 1009.
    for (int d = 0; d < 23; ++d) {
        const Day day = dayOf(2026, 11, 15) + std::chrono::days(d);
        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(insertRecord(admin, {.schema = schema_,
                                             .name = names[i],
                                             .count = 1000 * static_cast<std::int64_t>(i) + d * d,
                                             .day = day,
                                             .storedAt = localMoment(day, 9)})
                            .has_value());
        // One the last census missed: the longest mark.
        if (d < 22) {
            // The longest name is recorded for d = 0 to 21 only, one day short of the others, so
            // its line carries the not-recorded mark as well.
            ASSERT_TRUE(insertRecord(admin, {.schema = schema_,
                                             .name = "icinga_statehistory_long_retention_archive",
                                             .count = 1234567,
                                             .day = day,
                                             .storedAt = localMoment(day, 9)})
                            .has_value());
        }
    }
    for (const int columns : {80, 100}) {
        SCOPED_TRACE(columns);
        // stty inside script sets the pseudo-terminal's width before the report starts, so the
        // report reads that width as its own.
        const std::string run = runCommand(
            "cd '" + folder_.string() + "' && script -qec \"stty cols " +
            std::to_string(columns) +
            "; ASAN_OPTIONS=verify_asan_link_order=0 faketime '2026-12-07 18:00:00' " +
            TABLEGROWTH_REPORT_BINARY + " --days 30 --max-age 100000\" /dev/null");
        std::set<std::string> shownNames;
        // Colour sequences (ESC, [, digits and semicolons, m) and the carriage returns the
        // pseudo-terminal adds are removed, so only visible text is measured.
        std::istringstream lines(std::regex_replace(run, std::regex("\x1b\\[[0-9;]*m|\r"), ""));
        size_t tableLines = 0;
        for (std::string line; std::getline(lines, line);) {
            // Cells: every character here takes one.
            size_t cells = 0;
            // Counts UTF-8 characters: a byte whose top two bits are 10 continues a character and
            // is skipped. "▁" is three bytes and counts once.
            for (unsigned char c : line) cells += (c & 0xC0) != 0x80;
            EXPECT_LE(cells, static_cast<size_t>(columns)) << line;
            // Only table rows start with the shared prefix; the title, header and marks are
            // measured but not counted.
            if (!line.starts_with("icinga_")) continue;
            ++tableLines;
            // A name ends at its first space; if two names were shortened to the same text, the
            // set holds fewer entries than there are rows.
            shownNames.insert(line.substr(0, line.find(' ')));
        }
        // Seven tables, seven rows: the six names plus the long one.
        EXPECT_EQ(tableLines, names.size() + 1) << run;
        EXPECT_EQ(shownNames.size(), tableLines) << "two names read alike:\n" << run;
        // Names keep their distinct ends, the trend at least a week.
        EXPECT_NE(run.find("ionmethods "), std::string::npos) << run;
        EXPECT_NE(run.find("▁▁▁▁▁▁"), std::string::npos) << run;
    }
}

// Option values are checked as an operator types them; a value the report cannot use ends the run
// with status 2.
TEST_F(ReportTest, OptionsAreReadAsAnOperatorMeansThem) {
    recordAWeek();
    // Numbers are decimal: 030 is 30 days, not 24.
    EXPECT_NE(report("--days 030").out.find("(30 days,"), std::string::npos);
    // Hex, trailing letters and exponent notation are all rejected, not read as far as they parse.
    for (const std::string bad : {"--days 0x10", "--days 08x", "--top 1e3"}) {
        const ProgramRun run = report(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("not a number"), std::string::npos) << bad << ": " << run.err;
    }
    // Each option that takes a name or path refuses an empty one.
    for (const std::string bad : {"--table ''", "--html ''", "--prometheus ''", "--config ''"}) {
        const ProgramRun run = report(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("must not be empty"), std::string::npos) << bad << ": " << run.err;
    }
    // --csv with --table: that table's CSV.
    const ProgramRun csv = report("--days 7 --csv --table old_log");
    EXPECT_EQ(csv.status, 0);
    // old_log has records on keys 261201 to 261203 and 261205 only. The first row leaves change
    // and days empty, and the row after the missing 261204 counts 2 days.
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
    // With --prometheus - the metrics take standard output; the output starts with their HELP
    // line, not with CSV.
    EXPECT_TRUE(metrics.out.starts_with("# HELP tablegrowth_table_rows ")) << metrics.out;
    // "-" names standard output and never a file of that name.
    EXPECT_FALSE(fs::exists(folder_ / "-"));
    // Settings from another file than app.yml, from another folder.
    fs::rename(folder_ / "app.yml", folder_ / "report.yml");
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directories(elsewhere);
    // --config is read relative to the working folder, here the subfolder, so the settings are
    // found at ../report.yml.
    const ProgramRun configured = runProgram(
        TABLEGROWTH_REPORT_BINARY, elsewhere,
        {.arguments = "--days 7 --config ../report.yml", .fakeTime = "2026-12-07 18:00:00"});
    EXPECT_EQ(configured.status, 0) << configured.err;
    EXPECT_NE(configured.out.find("orders      300  16.0 KiB    +200"), std::string::npos);
    const ProgramRun missing =
        runProgram(TABLEGROWTH_REPORT_BINARY, elsewhere, {.arguments = "--config nowhere.yml"});
    // A missing settings file is a failure of the run (1), not of the command line (2); the
    // system's message is passed through.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("错误读取文件: open nowhere.yml: No such file or directory"),
              std::string::npos)
        << missing.err;
}

// Links in a folder another account may write to must not make the report write to their targets;
// only root can plant links owned by nobody.
TEST_F(ReportTest, LinksPlantedByAnotherAccountRedirectNothing) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::geteuid() != 0) GTEST_SKIP() << "needs root, to plant links as nobody";
    recordAWeek();
    // A folder another account may write to, with its links to a file of root's and to a
    // place where no file is yet.
    const fs::path drop = folder_ / "drop";
    fs::create_directories(drop);
    // The folder belongs to nobody, so its links belong to an account other than the one running
    // the report.
    ASSERT_EQ(::chown(drop.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path precious = folder_ / "precious";
    std::ofstream(precious) << "precious\n";
    ::chmod(precious.c_str(), 0600);
    // One link points at root's existing 0600 file, the other at a path where no file exists yet.
    fs::create_symlink(precious, drop / "report.html");
    fs::create_symlink(folder_ / "new-file", drop / "m.prom");
    // lchown changes the owner of the link itself, not of its target.
    for (const char* link : {"report.html", "m.prom"})
        ASSERT_EQ(::lchown((drop / link).c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    const ProgramRun run = report("--days 7 --html drop/report.html --prometheus drop/m.prom");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(" drop/report.html is a symbolic link of another account; it is not "
                           "followed\n"),
              std::string::npos)
        << run.err;
    // The linked file keeps its text and the dangling link's target is never created, so neither
    // output was written through a link.
    EXPECT_EQ(testing::fileText(precious), "precious\n");
    EXPECT_FALSE(fs::exists(folder_ / "new-file"));
    // Nothing reaches standard output: the refusal of the first output ends the run.
    EXPECT_EQ(run.out, "") << "the run ends at the first file";
}

// Mistakes on the command line end with status 2 and point at --help; failures while running end
// with 1.
TEST_F(ReportTest, FailuresEndWithTheirOwnExitStatus) {
    for (const std::string bad : {"--days 0", "--top x", "--nonsense", "extra"}) {
        const ProgramRun run = report(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
    EXPECT_NE(report("--help").out.find("--prometheus"), std::string::npos);
    EXPECT_EQ(report("--version").out, "tablegrowth-report 1.0.0\n");
    EXPECT_EQ(report("-V").out, "tablegrowth-report 1.0.0\n") << "as the census answers it";
    // Each host's census on its own server: the operator names the server for the labels.
    const std::string named = report("--days 7 --prometheus - --server db1").out;
    EXPECT_NE(named.find("tablegrowth_report_timestamp_seconds{server=\"db1\",schema=\"" + schema_ +
                         "\"}"),
              std::string::npos)
        << named;
    EXPECT_EQ(report("--server ''").status, 2);

    // A wrong password: the server refuses with 1045, the run ends with status 1, and the message
    // starts with the log stamp.
    writeConfig(schema_, "wrong-Pass-1");
    const ProgramRun refused = report("");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(std::regex_match(refused.err,
                                 std::regex(kStamp + "Error 1045 \\(28000\\): Access denied .*\n")))
        << refused.err;
    // The password from the settings never appears in the error text.
    EXPECT_EQ(refused.err.find("wrong-Pass-1"), std::string::npos);
}

}  // namespace
}  // namespace tablegrowth
