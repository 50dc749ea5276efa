// The tablegrowth program end to end: the real binary in a scratch folder with its app.yml,
// against the sandbox server.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "configuration/config.h"
#include "harness.h"
#include "mysql/database.h"
#include "mysql/probe.h"
#include "sandbox.h"

namespace tablegrowth {
namespace {

namespace fs = std::filesystem;
using testing::adminExecute;
using testing::adminLogin;
using testing::kStamp;
using testing::ProgramRun;
using testing::RunOptions;
using testing::runProgram;
using testing::sandbox;
using testing::writeAppYml;

// One schema of its own per test, and a scratch folder with an app.yml for it.
class CensusTest : public testing::SchemaTest {
protected:
    CensusTest() : SchemaTest("tg_") {}
    // The base class's set-up runs before the config is written, because writeConfig reads
    // settings() and writes into folder_; every test then starts from an app.yml with the
    // sandbox's own login, and tests that need another login overwrite it.
    void SetUp() override {
        SchemaTest::SetUp();
        writeConfig(sandbox().user, sandbox().password);
    }

    void writeConfig(const std::string& user, const std::string& password,
                     const std::string& host = "") {
        Mysql mysql = settings();
        mysql.User = user;
        mysql.Password = password;
        if (!host.empty()) mysql.Host = host;
        writeAppYml(folder_, mysql);
    }

    // Runs the program as `options` say; checks that no output shows the sandbox's password or
    // `password`.
    ProgramRun run(const RunOptions& options = {}, const std::string& password = "") {
        const ProgramRun result = runProgram(TABLEGROWTH_BINARY, folder_, options);
        for (const std::string& secret : {sandbox().password, password}) {
            // An empty secret is skipped because std::string::find of an empty string returns 0,
            // which would fail both checks on every run.
            if (secret.empty()) continue;
            EXPECT_EQ(result.out.find(secret), std::string::npos) << "password on standard output";
            EXPECT_EQ(result.err.find(secret), std::string::npos) << "password on standard error";
        }
        return result;
    }

    // A run at noon of `day` ("2024-02-29").
    ProgramRun runOn(const std::string& day) { return run({.fakeTime = noonOf(day)}); }

    // Turns a "YYYY-MM-DD" date into the "2024-02-29 12:00:00" form that the fakeTime option
    // takes.
    static std::string noonOf(const std::string& day) { return day + " 12:00:00"; }

    // Runs the program with descriptor `fd` (1 or 2) the writing end of a pipe whose reader has
    // gone; the other stream goes to its file. Returns the exit status, 128 + N for signal N.
    ProgramRun runIntoDeadPipe(int fd) {
        int ends[2];
        // If no pipe can be made, a default ProgramRun comes back without the program having run.
        if (::pipe(ends) != 0) return {};
        ::close(ends[0]);
        // The read end is closed before the fork, so neither process holds a reader and the
        // child's first write to descriptor `fd` meets a pipe that nobody reads.
        const std::string folder = folder_.string();
        const pid_t child = ::fork();
        if (child == 0) {
            // As a shell would start it: an ignored SIGPIPE would be inherited.
            std::signal(SIGPIPE, SIG_DFL);
            // The program opens app.yml by its relative name (its log says "open app.yml"), so the
            // child moves into the scratch folder first; status 127 marks a child that never
            // reached exec.
            if (::chdir(folder.c_str()) != 0) ::_exit(127);
            const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Order matters: both files are put on 1 and 2 first, and only then is the pipe's
            // writing end put on `fd`, replacing exactly one of the two while the other keeps its
            // file.
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::dup2(ends[1], fd);
            ::execl(TABLEGROWTH_BINARY, TABLEGROWTH_BINARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        // The child's raw wait status; it is decoded below.
        int raw = 0;
        ::waitpid(child, &raw, 0);
        ProgramRun result;
        // A normal exit gives its exit code; death by a signal gives 128 plus the signal number as
        // a shell reports it, so a death by SIGPIPE (13) would show as 141 rather than the 1 the
        // tests expect.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        // Both files are read only after waitpid returns, so they hold everything the child wrote.
        result.out = testing::fileText(folder_ / "stdout.txt");
        result.err = testing::fileText(folder_ / "stderr.txt");
        return result;
    }

    // The records as "name|comment|count|growth|day", in the order they were stored.
    std::vector<std::string> records() {
        std::vector<std::string> found;
        // The admin login opens the test's own schema, so datastat below is that schema's table.
        Database admin(adminLogin(schema_));
        // Ordering by the auto-increment _id gives the order in which the rows were inserted;
        // _catalog is fetched only to be checked.
        auto rows = admin.query(
            "SELECT _catalog, _name, _comment, _count, _inccount, _intday FROM datastat ORDER BY "
            "_id");
        EXPECT_TRUE(rows.has_value()) << (rows ? "" : rows.error().message);
        if (!rows) return found;
        // value_or(false) ends the loop both at the last row and on a read error.
        while (rows->next().value_or(false)) {
            // Every stored row must name the test's schema as its catalog.
            EXPECT_EQ(*rows->text(0), schema_);
            found.push_back(*rows->text(1) + "|" + *rows->text(2) + "|" + *rows->text(3) + "|" +
                            *rows->text(4) + "|" + *rows->text(5));
        }
        return found;
    }

    // The count of the last record for `name` filed under `day`.
    std::string lastCount(const std::string& name, const std::string& day) {
        // Every record is scanned and each match overwrites `count`, so the one stored last wins;
        // with two runs on 2024-02-28 storing datastat with 2 and then 5, lastCount("datastat",
        // "240228") gives "5", and no match gives "".
        std::string count;
        for (const std::string& record : records()) {
            std::vector<std::string> fields;
            std::istringstream split(record);
            for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
            // Fields are name, comment, count, growth and day; the day is compared as text such as
            // "240228".
            if (fields.size() == 5 && fields[0] == name && fields[4] == day) count = fields[2];
        }
        return count;
    }

    // A run that failed: exit status 1, standard output exactly `out`, and standard error one
    // stamped entry matching the pattern `log` (which may hold further stamped entries).
    static void expectFailure(const ProgramRun& result, const std::string& log,
                              const std::string& out = "") {
        // regex_match must match the whole of standard error, so `log` is a regular expression
        // with its parentheses escaped by the caller, and further entries are written into it as
        // "\n" followed by kStamp.
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(std::regex_match(result.err, std::regex(kStamp + log + "\n"))) << result.err;
        EXPECT_EQ(result.out, out);
    }
};

TEST_F(CensusTest, FirstRunCreatesTheTableAndRecordsEveryBaseTable) {
    sql({"CREATE TABLE items (id INT) COMMENT '商品'", "INSERT INTO items VALUES (1), (2), (3)",
         "CREATE TABLE orders (id INT)", "CREATE VIEW items_view AS SELECT * FROM items"});
    // A first run: no records of the day before exist yet.
    const ProgramRun result = runOn("2024-06-24");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");

    // datastat is a base table of the schema by the time the listing runs, so it counts
    // itself: the records stored before it in the same run.
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    // One line for yesterday's map, then one per stored record: items, orders and datastat, but
    // not the view.
    ASSERT_EQ(lines.size(), 4u) << result.out;
    // With no records for the day before, yesterday's map prints empty.
    EXPECT_EQ(lines[0], "map[]");
    std::vector<std::string> stored = records();
    ASSERT_EQ(stored.size(), 3u);
    // The stored order is taken as the listing order; datastat's count is its position i, the
    // number of records already stored before it in that run, so if it is listed second its count
    // is "1".
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = stored[i].substr(0, stored[i].find('|'));
        const std::string count = name == "items"    ? "3"
                                  : name == "orders" ? "0"
                                                     : std::to_string(i);
        // Each line reads "YYMMDD-name : [count] \t:growth"; on a first run growth equals the
        // count, since nothing is subtracted.
        EXPECT_EQ(lines[i + 1], "240624-" + name + " : [" + count + "] \t:" + count);
        const std::string comment = name == "items"      ? "商品"
                                    : name == "datastat" ? "数据增长记录"
                                                         : "";
        // datastat carries its own table comment, as shown in the layout checked below.
        EXPECT_EQ(stored[i], name + "|" + comment + "|" + count + "|" + count + "|240624");
    }
    // The view must appear in neither the output nor the records.
    EXPECT_EQ(result.out.find("items_view"), std::string::npos) << "views are not counted";

    Database admin(adminLogin(schema_));
    auto layout = admin.query("SHOW CREATE TABLE datastat");
    ASSERT_TRUE(layout.has_value());
    ASSERT_TRUE(layout->next().value());
    // Column 1 of SHOW CREATE TABLE holds the statement itself.
    const std::string created = layout->text(1).value();
    // The text is cut at "AUTO_INCREMENT=" because that counter changes with the number of rows
    // already inserted.
    EXPECT_EQ(created.substr(0, created.find("AUTO_INCREMENT=")),
              "CREATE TABLE `datastat` (\n"
              "  `_id` int(11) NOT NULL AUTO_INCREMENT COMMENT '[主键]自增',\n"
              "  `_catalog` varchar(64) NOT NULL DEFAULT '' COMMENT '[所属database]',\n"
              "  `_name` varchar(64) NOT NULL DEFAULT '' COMMENT '[表名称]',\n"
              "  `_comment` varchar(64) NOT NULL DEFAULT '' COMMENT '[表描述]',\n"
              "  `_count` int(11) NOT NULL DEFAULT 0 COMMENT '[数据总量]',\n"
              "  `_inccount` int(11) NOT NULL DEFAULT 0 COMMENT '[数据增长量]',\n"
              "  `_intday` int(11) NOT NULL DEFAULT 0 COMMENT '[统计日期]',\n"
              "  `_time` datetime DEFAULT current_timestamp() COMMENT '[入库时间]',\n"
              "  PRIMARY KEY (`_id`)\n"
              ") ENGINE=InnoDB ");
    // The character set and table comment follow the counter in the statement, so they are
    // searched for rather than compared.
    EXPECT_NE(created.find("DEFAULT CHARSET=utf8mb3"), std::string::npos) << created;
    EXPECT_NE(created.find("COMMENT='数据增长记录'"), std::string::npos) << created;
}

TEST_F(CensusTest, GrowthIsMeasuredAgainstTheDayBeforeAcrossMonthEndsAndLeapDays) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1), (2), (3)",
         "CREATE TABLE orders (id INT)", "INSERT INTO orders VALUES (1), (2)"});
    // Two runs on the 28th with different counts: the one read last wins.
    ASSERT_EQ(runOn("2024-02-28").status, 0);
    sql({"INSERT INTO items VALUES (4)"});
    // items now holds 4 rows, so the 28th has records with 3 and with 4.
    ASSERT_EQ(runOn("2024-02-28").status, 0);

    // Before the leap day items goes to 6 rows and orders to 0.
    sql({"INSERT INTO items VALUES (5), (6)", "DELETE FROM orders"});
    const ProgramRun leapDay = runOn("2024-02-29");
    EXPECT_EQ(leapDay.status, 0) << leapDay.err;
    // What datastat held when it counted itself depends on where the server listed it.
    EXPECT_EQ(leapDay.out.substr(0, leapDay.out.find('\n')),
              "map[datastat:" + lastCount("datastat", "240228") + " items:4 orders:2]");
    EXPECT_NE(leapDay.out.find("240229-items : [6] \t:6\n"), std::string::npos) << leapDay.out;
    EXPECT_NE(leapDay.out.find("240229-orders : [0] \t:0\n"), std::string::npos) << leapDay.out;
    std::vector<std::string> stored = records();
    // Growth is today's count minus yesterday's: items 6 - 4 = 2 and orders 0 - 2 = -2.
    EXPECT_NE(std::find(stored.begin(), stored.end(), "items||6|2|240229"), stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), "orders||0|-2|240229"), stored.end());

    // The next day is in March, and its yesterday is the leap day.
    const ProgramRun march = runOn("2024-03-01");
    EXPECT_EQ(march.status, 0) << march.err;
    // Yesterday of 2024-03-01 is 240229, so the leap day's counts appear here.
    EXPECT_EQ(march.out.substr(0, march.out.find('\n')),
              "map[datastat:" + lastCount("datastat", "240229") + " items:6 orders:0]");
    stored = records();
    // items still holds 6, so growth is 6 - 6 = 0.
    EXPECT_NE(std::find(stored.begin(), stored.end(), "items||6|0|240301"), stored.end());

    // A day without a run before it starts from nothing again.
    const ProgramRun later = runOn("2024-03-05");
    // Yesterday of 2024-03-05 is 240304, which has no run, so the map is empty and growth equals
    // the count, 6.
    EXPECT_EQ(later.out.substr(0, later.out.find('\n')), "map[]");
    stored = records();
    EXPECT_NE(std::find(stored.begin(), stored.end(), "items||6|6|240305"), stored.end());
}

TEST_F(CensusTest, EqualRecordsOfOneDayCollapse) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1)",
         "CREATE TABLE datastat_copy (id INT)"});
    // Two runs on one day store items with the same count 1, while datastat's count differs
    // between them.
    ASSERT_EQ(runOn("2025-01-01").status, 0);
    ASSERT_EQ(runOn("2025-01-01").status, 0);
    const ProgramRun next = runOn("2025-01-02");
    EXPECT_EQ(next.status, 0);
    // items was recorded twice with 1: one entry; datastat twice with different counts: the
    // last wins.
    EXPECT_EQ(next.out.substr(0, next.out.find('\n')),
              "map[datastat:" + lastCount("datastat", "250101") + " datastat_copy:0 items:1]");
}

TEST_F(CensusTest, NamesThatDifferInCaseOrAccentsKeepTheirOwnYesterday) {
    // The column's collation takes these pairs for equal; each name must find its own count.
    sql({"CREATE TABLE cafe (i INT)", "CREATE TABLE `café` (i INT)", "CREATE TABLE CaseT (i INT)",
         "CREATE TABLE caset (i INT)", "INSERT INTO cafe VALUES (1), (2)",
         "INSERT INTO `café` VALUES (1), (2)", "INSERT INTO CaseT VALUES (1)",
         "INSERT INTO caset VALUES (1)"});
    // The 10th stores each of the four names once; the 11th must look up each by its own spelling.
    ASSERT_EQ(runOn("2025-03-10").status, 0);
    const ProgramRun next = runOn("2025-03-11");
    ASSERT_EQ(next.status, 0) << next.err;
    // Keys are in byte order: "CaseT" before the lowercase names, "cafe" before "café" (the byte
    // for 'e' is below é's first byte), and "café" before "caset" ('f' before 's').
    EXPECT_EQ(
        next.out.substr(0, next.out.find('\n')),
        "map[CaseT:1 cafe:2 café:2 caset:1 datastat:" + lastCount("datastat", "250310") + "]");
    // Each count equals yesterday's, so every growth is 0; a count picked up from the name's
    // look-alike would still leave 0 here, which is why the map above is checked too.
    const std::vector<std::string> stored = records();
    for (const std::string record :
         {"cafe||2|0|250311", "café||2|0|250311", "CaseT||1|0|250311", "caset||1|0|250311"})
        EXPECT_NE(std::find(stored.begin(), stored.end(), record), stored.end()) << record;
}

TEST_F(CensusTest, HelpAndVersionAnswerWithoutReadingTheSettingsOrConnecting) {
    sql({"CREATE TABLE items (id INT)"});
    // A configuration that could not even be read would be logged.
    std::ofstream(folder_ / "app.yml") << "mysql: [unreadable\n";
    for (const std::string argument : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(argument);
        const ProgramRun result = run({.arguments = argument});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // Only "--help" and "-h" hold an 'h'; the other two arguments ask for the version.
        const bool usage = argument.find('h') != std::string::npos;
        EXPECT_TRUE(result.out.starts_with(usage ? "Usage: tablegrowth\n" : "tablegrowth 1."))
            << result.out;
    }
    Database admin(adminLogin(schema_));
    auto tables = admin.query("SHOW TABLES LIKE 'datastat'");
    ASSERT_TRUE(tables.has_value()) << tables.error().message;
    // value_or(true) treats a failing next() as a row found, so an error fails this check as well
    // as a datastat that exists.
    EXPECT_FALSE(tables->next().value_or(true)) << "a census ran";
}

TEST_F(CensusTest, OtherArgumentsAreIgnoredAndNamedInTheLog) {
    // The schema has no tables of its own, so datastat is the only base table and counts the zero
    // records stored before it.
    const ProgramRun result = run({.arguments = "--days 7", .fakeTime = noonOf("2025-03-10")});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(
        std::regex_match(result.err, std::regex(kStamp + "arguments are ignored: --days 7\n")))
        << result.err;
    EXPECT_NE(result.out.find("250310-datastat : [0] \t:0\n"), std::string::npos) << result.out;
}

TEST_F(CensusTest, NamesWithBackticksBlanksAndChineseAreCounted) {
    // A doubled backtick inside a quoted identifier stands for one backtick, so the table is named
    // "we`ird name".
    sql({"CREATE TABLE `we``ird name` (id INT) COMMENT 'back`tick'",
         "INSERT INTO `we``ird name` VALUES (1), (2)",
         "CREATE TABLE `数据 表` (id INT) COMMENT '中文注释'", "INSERT INTO `数据 表` VALUES (1)"});
    const ProgramRun result = runOn("2009-01-05");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("090105-we`ird name : [2] \t:2\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("090105-数据 表 : [1] \t:1\n"), std::string::npos) << result.out;
    const std::vector<std::string> stored = records();
    // The day key 090105 is stored as the number it spells.
    EXPECT_NE(std::find(stored.begin(), stored.end(), "we`ird name|back`tick|2|2|90105"),
              stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), "数据 表|中文注释|1|1|90105"), stored.end());
}

TEST_F(CensusTest, LongCommentsAreStoredCutInsteadOfFailingTheRun) {
    std::string comment;
    // 40 repetitions of a three-character string give 120 characters.
    for (int i = 0; i < 40; ++i) comment += "很长的";  // 120 characters
    // A four-byte character is put first, ahead of the 120 three-byte ones.
    comment = "😀" + comment;
    sql({"CREATE TABLE a_long (id INT) COMMENT '" + comment + "'",
         "CREATE TABLE b_after (id INT)"});
    // b_after is created after a_long so that the check below shows the run going on past the long
    // comment.
    const ProgramRun result = runOn("2024-06-24");
    EXPECT_EQ(result.status, 0) << result.err;
    std::string stored = "?";
    // The expected value is "?" for the leading four-byte character, then 63 of the three-byte
    // characters (3 bytes each in UTF-8, so 190 bytes), cycled in order by i % 3: 64 characters
    // for the varchar(64) column.
    for (int i = 0; stored.size() < 1 + 63 * 3; ++i)
        stored += std::string("很长的").substr((i % 3) * 3, 3);
    const std::vector<std::string> found = records();
    EXPECT_NE(std::find(found.begin(), found.end(), "a_long|" + stored + "|0|0|240624"),
              found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "b_after||0|0|240624"), found.end());
}

TEST_F(CensusTest, DatabaseFailuresEndTheRunWithOneLogLine) {
    // The wrong password is also passed to run() so that neither output stream may show it.
    writeConfig(sandbox().user, "wrong-Password-42");
    expectFailure(run({}, "wrong-Password-42"),
                  "Error 1045 \\(28000\\): Access denied for user 'sandbox_admin'@'[^']+' "
                  "\\(using password: YES\\)",
                  "");

    // A user that may only SELECT in the test's schema; it is dropped first in case an earlier run
    // left it behind.
    adminExecute({"DROP USER IF EXISTS 'tg_reader'@'%'",
                  "CREATE USER 'tg_reader'@'%' IDENTIFIED BY 'reader-Pass-1'",
                  "GRANT SELECT ON `" + schema_ + "`.* TO 'tg_reader'@'%'"});
    writeConfig("tg_reader", "reader-Pass-1");
    // May not create datastat: the load reports the missing table.
    expectFailure(run({}, "reader-Pass-1"),
                  "Error 1146 \\(42S02\\): Table '" + schema_ + ".datastat' doesn't exist", "");

    // May read datastat but not add to it: the first insert ends the run.
    writeConfig(sandbox().user, sandbox().password);
    // An admin run on the 23rd creates datastat and fills it.
    ASSERT_EQ(runOn("2024-06-23").status, 0);
    writeConfig("tg_reader", "reader-Pass-1");
    // yesterday's map is printed before the first insert is refused; it shows datastat:0 because
    // on the 23rd datastat was the only table and counted no earlier records.
    expectFailure(run({.fakeTime = noonOf("2024-06-24")}, "reader-Pass-1"),
                  "Error 1142 \\(42000\\): INSERT command denied to user 'tg_reader'@'[^']+' for "
                  "table `" +
                      schema_ + "`.`datastat`",
                  "map[datastat:0]\n");
    adminExecute({"DROP USER 'tg_reader'@'%'"});

    // The port is written into the host, and nothing listens on port 1.
    writeConfig(sandbox().user, sandbox().password, "127.0.0.1:1");
    expectFailure(run(), "connect to 127.0.0.1:1: Connection refused", "");
}

TEST_F(CensusTest, SettingWithANulCharacterFailsTheRunInsteadOfCountingNothing) {
    sql({"CREATE TABLE items (id INT)"});
    // YAML's "\0" is a NUL character; the client library would stop reading the name there.
    std::ofstream(folder_ / "app.yml")
        << "mysql:\n  host: \"" << sandbox().host << "\"\n  user: \"" << sandbox().user
        << "\"\n  password: \"" << sandbox().password << "\"\n  database: \"" << schema_
        << "\\0x\"\n";
    expectFailure(run(), "mysql.database holds a NUL character");
}

TEST_F(CensusTest, UnknownSchemaFailsAtTheLoad) {
    // Only the schema name changes; the login stays valid.
    Mysql mysql = settings();
    mysql.Database = "tg_nowhere";
    writeAppYml(folder_, mysql);
    expectFailure(run(), "Error 1049 \\(42000\\): Unknown database 'tg_nowhere'");
}

TEST_F(CensusTest, WithoutConfigurationTheRunStartsAndFailsAtTheLoad) {
    fs::remove(folder_ / "app.yml");
    expectFailure(run(),
                  "错误读取文件: open app.yml: No such file or directory\n" + kStamp +
                      "connect to 127.0.0.1:3306: no login name given \\(mysql.user is empty\\)");
}

// Nothing listens on port 3306 on the test machines; where something does, the texts of the
// two tests below cannot show which port was reached.
bool somethingListensOn3306() {
    // Any answer from the probe counts as something listening.
    return probeConnection("127.0.0.1", 3306, "127.0.0.1:3306").has_value();
}

TEST_F(CensusTest, PortKeyNeverReachesTheAddress) {
    if (somethingListensOn3306()) GTEST_SKIP() << "a server listens on 127.0.0.1:3306";
    // The sandbox's real port is given in the Port field, yet the run is expected to try 3306,
    // showing that the key does not reach the address.
    writeAppYml(folder_, Mysql{.Host = "127.0.0.1",
                               .Port = std::to_string(sandbox().port),
                               .User = "u",
                               .Password = "p"});
    expectFailure(run(), "connect to 127.0.0.1:3306: Connection refused");
}

TEST_F(CensusTest, DayKeysFollowTheSystemsTimeZoneNotTz) {
    sql({"CREATE TABLE items (id INT)"});
    // The date taken with TZ removed from the environment, as YYMMDD.
    const std::string today = testing::runCommand("env -u TZ date +%y%m%d");
    for (const std::string zone : {"Pacific/Kiritimati", "Etc/GMT+12"}) {
        // Fourteen hours ahead and twelve behind: one of them is on another date than UTC.
        const ProgramRun result = run({.environment = "TZ=" + zone});
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("\n" + today.substr(0, 6) + "-items : [0]"), std::string::npos)
            << zone << ": " << result.out;
    }
}

TEST_F(CensusTest, ClientLibraryVariablesChangeNothing) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1)"});
    // The marker plugin is taken as a sign: the test counts the mark file's appearing as proof
    // that it was loaded.
    const fs::path plugin = TABLEGROWTH_MARKER_PLUGIN;
    const fs::path mark = folder_ / "plugin-was-loaded";
    // Every variable points somewhere wrong or names the marker plugin by its stem in its own
    // folder; the run must still use app.yml's settings.
    const std::string environment =
        "MYSQL_PWD=wrong MYSQL_HOST=192.0.2.1 MYSQL_TCP_PORT=1 MYSQL_UNIX_PORT=/nowhere "
        "MARIADB_UNIX_PORT=/nowhere MYSQL_HOME=/nowhere MARIADB_HOME=/nowhere USER=nobody "
        "LIBMYSQL_PLUGINS=" +
        plugin.stem().string() + " MARIADB_PLUGIN_DIR=" + plugin.parent_path().string() +
        " TABLEGROWTH_TEST_MARK=" + mark.string();
    const ProgramRun result = run({.environment = environment});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // A count of 1 shows that the sandbox was reached with app.yml's login despite MYSQL_PWD and
    // MYSQL_HOST.
    EXPECT_NE(result.out.find("-items : [1] \t:1\n"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(mark)) << "a plugin named in LIBMYSQL_PLUGINS was loaded";
}

TEST_F(CensusTest, NamesReachATerminalAsTextAndAPipeAsTheyAre) {
    // The table's name holds escape and control bytes and a U+202E character, all of which a
    // terminal would act on if printed raw.
    sql({"CREATE TABLE `evil\x1b]52;c;b3duZWQ=\x07\x1b[2J\xe2\x80\xae` (id INT)"});
    // A run on the 23rd, so that the day after has a yesterday's map to print.
    ASSERT_EQ(runOn("2024-06-23").status, 0);
    // On a terminal (a pseudo-terminal that `script` gives it) and into a pipe, a day later.
    std::ofstream(folder_ / "run.sh") << "ASAN_OPTIONS=verify_asan_link_order=0 faketime "
                                         "'2024-06-24 12:00:00' "
                                      << TABLEGROWTH_BINARY << "\n";
    const std::string cd = "cd '" + folder_.string() + "' && ";
    // script gives the program a pseudo-terminal and throws its typescript away in /dev/null,
    // while what the terminal shows comes back as the command's output.
    const std::string shown = testing::runCommand(cd + "script -qec 'sh run.sh' /dev/null");
    const std::string visible = "evil\\x1b]52;c;b3duZWQ=\\x07\\x1b[2J\\u202e";
    EXPECT_NE(shown.find("map[datastat:1 " + visible + ":0]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("240624-" + visible + " : [0]"), std::string::npos) << shown;
    // No raw ESC byte may reach the terminal.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    const std::string piped = testing::runCommand(cd + "sh run.sh | cat");
    // Into a pipe the name goes out byte for byte.
    EXPECT_NE(piped.find("240624-evil\x1b]52;c;b3duZWQ=\x07\x1b[2J\xe2\x80\xae : [0]"),
              std::string::npos)
        << piped;
}

TEST_F(CensusTest, OpenSslConfigurationOfTheEnvironmentIsNotLoaded) {
    sql({"CREATE TABLE items (id INT)"});
    // A configuration that loads a module into every program that initialises OpenSSL.
    const fs::path mark = folder_ / "module-was-loaded";
    // The file names the marker plugin as a provider module and activates it, so any process that
    // loads this configuration loads the plugin.
    std::ofstream(folder_ / "openssl.cnf")
        << "openssl_conf = init\n[init]\nproviders = providers\n[providers]\nmarker = marker\n"
           "[marker]\nmodule = "
        << TABLEGROWTH_MARKER_PLUGIN << "\nactivate = 1\n";
    const ProgramRun result =
        run({.environment = "OPENSSL_CONF=" + (folder_ / "openssl.cnf").string() +
                            " TABLEGROWTH_TEST_MARK=" + mark.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    // The mark file's absence shows that the configuration was not loaded.
    EXPECT_FALSE(fs::exists(mark)) << "the module OPENSSL_CONF names was loaded";
}

TEST_F(CensusTest, BadConfigurationIsLoggedAndTheRunGoesOn) {
    // The test expects a refused connection on 3306, which a listening server would prevent.
    if (somethingListensOn3306()) GTEST_SKIP() << "a server listens on 127.0.0.1:3306";
    // A list where a string belongs: parsing fails, is logged, and the run goes on with the
    // default host and port.
    std::ofstream(folder_ / "app.yml") << "mysql:\n  host: [a, b]\n  user: u\n  password: p\n";
    expectFailure(run(),
                  "无法解析YAML: yaml: unmarshal errors:\n"
                  "  line 2: cannot unmarshal !!seq into string\n" +
                      kStamp + "connect to 127.0.0.1:3306: Connection refused");
}

TEST_F(CensusTest, TableDroppedAfterTheListingEndsTheRunAtItsCount) {
    sql({"CREATE TABLE t1 (id INT)", "CREATE TABLE t2 (id INT)", "INSERT INTO t1 VALUES (1)",
         "INSERT INTO t2 VALUES (1)"});
    // From the second run on, yesterday's records can be loaded, so the run reaches its counting.
    ASSERT_EQ(runOn("2024-06-23").status, 0);  // datastat exists from here on

    // Holding both tables locked, the test sees which one the run counts first, and drops
    // the other before letting the count go on.
    Database locker(adminLogin(schema_));
    // Both tables are write-locked, so the run's SELECT COUNT(*) on either one waits.
    ASSERT_TRUE(locker.execute("LOCK TABLES t1 WRITE, t2 WRITE").has_value());
    ProgramRun result;
    std::thread runner([&] { result = runOn("2024-06-24"); });
    std::string waitingOn;
    // Polls up to 500 times at 10 ms, about 5 seconds, for the waiting count to appear in the
    // process list; its text names the table.
    for (int i = 0; i < 500 && waitingOn.empty(); ++i) {
        Database watcher(adminLogin());
        auto rows = watcher.query(
            "SELECT INFO FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT COUNT(*) "
            "FROM%' "
            "AND DB = ?",
            {schema_});
        // A failed query or no row leaves waitingOn empty, and the loop tries again.
        if (rows && rows->next().value_or(false)) waitingOn = rows->text(0).value_or("");
        if (waitingOn.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The count's query quotes the table name in backticks, so "`t1`" cannot match "`t2`".
    const bool firstIsT1 = waitingOn.find("`t1`") != std::string::npos;
    // The lock holder drops the table the run has not yet reached, then releases the other.
    EXPECT_TRUE(locker.execute(std::string("DROP TABLE ") + (firstIsT1 ? "t2" : "t1")).has_value());
    EXPECT_TRUE(locker.execute("UNLOCK TABLES").has_value());
    runner.join();

    const std::string counted = firstIsT1 ? "t1" : "t2";
    const std::string dropped = firstIsT1 ? "t2" : "t1";
    // The run fails at the count of the dropped table, the one after the first.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(
        std::regex_match(result.err, std::regex(kStamp + "Error 1146 \\(42S02\\): Table '" +
                                                schema_ + "." + dropped + "' doesn't exist\n")))
        << result.err;
    // What was printed and stored before the failure stays.
    EXPECT_NE(result.out.find("240624-" + counted + " : [1] \t:1\n"), std::string::npos)
        << result.out;
    // The first table's record was stored before the failure; its growth is 1 - 1 = 0 against the
    // 23rd.
    const std::vector<std::string> stored = records();
    EXPECT_NE(std::find(stored.begin(), stored.end(), counted + "||1|0|240624"), stored.end());
}

}  // namespace
}  // namespace tablegrowth

namespace tablegrowth {
namespace {

TEST_F(CensusTest, ClosedStandardStreamsAreNotTakenOverByTheConnection) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1), (2)"});
    // Shell redirections that close all three streams, only standard output, or only standard
    // error.
    for (const std::string closed : {"<&- >&- 2>&-", ">&-", "2>&-"}) {
        SCOPED_TRACE(closed);
        // Dropping datastat makes each pass a first run, so it stores exactly two records: items
        // and datastat.
        sql({"DROP TABLE IF EXISTS datastat"});
        // Today's date: the clock-faking wrapper itself needs its standard streams.
        const ProgramRun result = run({.redirect = closed});
        EXPECT_EQ(result.status, 0);
        const std::vector<std::string> stored = records();
        EXPECT_EQ(stored.size(), 2u);
        EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const std::string& record) {
            // With no yesterday, items' growth equals its count of 2.
            return record.starts_with("items||2|2|");
        }));
    }
}

// The server's write timeout, set shorter for one test and put back after it.
class ShortNetWriteTimeout {
public:
    // Reads the current global value, keeping "60" if it cannot be read, then sets the shorter
    // one.
    explicit ShortNetWriteTimeout(int seconds) {
        Database admin(adminLogin());
        auto rows = admin.query("SELECT @@GLOBAL.net_write_timeout");
        if (rows && rows->next().value_or(false)) previous_ = rows->text(0).value_or("60");
        adminExecute({"SET GLOBAL net_write_timeout = " + std::to_string(seconds)});
    }
    // Puts the global value back when the test's scope ends, whether it passed or failed.
    ~ShortNetWriteTimeout() { adminExecute({"SET GLOBAL net_write_timeout = " + previous_}); }

private:
    std::string previous_ = "60";
};

// Census tests that take long: CTest labels them slow.
class SlowCensusTest : public CensusTest {};

TEST_F(SlowCensusTest, OneSlowTableDoesNotEndTheListingOfABigSchema) {
    // 1,500 tables with comments of 2,048 Chinese characters: a listing of 9 MB, more than
    // the sockets between server and client hold.
    std::string comment;
    // 2,048 characters of three bytes each make 6,144 bytes of comment per table, and 1,500 tables
    // make about 9.2 MB.
    for (int i = 0; i < 2048; ++i) comment += "表";
    std::vector<std::string> statements;
    for (int i = 0; i < 1500; ++i)
        statements.push_back("CREATE TABLE t" + std::to_string(i) + " (id INT) COMMENT '" +
                             comment + "'");
    sql(statements);
    std::string first;
    {
        Database admin(adminLogin());
        // The server's own order, without ORDER BY; the test takes the run to list the tables in
        // the same order.
        auto rows = admin.query(
            "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ?", {schema_});
        ASSERT_TRUE(rows && rows->next().value_or(false));
        first = rows->text(0).value();
    }

    // The first table listed is locked for longer than the server waits for a reader.
    const ShortNetWriteTimeout timeout(2);
    Database locker(adminLogin(schema_));
    ASSERT_TRUE(locker.execute("LOCK TABLES `" + first + "` WRITE").has_value());
    ProgramRun result;
    std::thread runner([&] { result = runOn("2024-06-24"); });
    bool waiting = false;
    // Polls up to 1,000 times at 10 ms, about 10 seconds, for the exact count query on the first
    // table.
    for (int i = 0; i < 1000 && !waiting; ++i) {
        Database watcher(adminLogin());
        auto rows =
            watcher.query("SELECT 1 FROM information_schema.PROCESSLIST WHERE INFO = ? AND DB = ?",
                          {"SELECT COUNT(*) FROM `" + schema_ + "`.`" + first + "`", schema_});
        waiting = rows && rows->next().value_or(false);
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waiting) << "the run never counted " << first;
    // The lock is held for 5 seconds, longer than the 2-second write timeout.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_TRUE(locker.execute("UNLOCK TABLES").has_value());
    runner.join();

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // 1,500 tables plus datastat's own record: 1,501.
    EXPECT_EQ(records().size(), 1501u);
}

TEST_F(CensusTest, LostOutputFailsTheRunAfterEveryTableIsRecorded) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1), (2)",
         "CREATE TABLE orders (id INT)"});
    // Checks the three records of 2024-06-24 (items, orders and datastat), then empties datastat
    // so the next part starts as a first run.
    const auto expectAllRecorded = [&] {
        const std::vector<std::string> stored = records();
        EXPECT_EQ(stored.size(), 3u);
        EXPECT_NE(std::find(stored.begin(), stored.end(), "items||2|2|240624"), stored.end());
        EXPECT_NE(std::find(stored.begin(), stored.end(), "orders||0|0|240624"), stored.end());
        sql({"DELETE FROM datastat"});
    };

    // Writing to /dev/full fails with ENOSPC; the records must be stored all the same.
    expectFailure(run({.fakeTime = noonOf("2024-06-24"), .redirect = ">/dev/full"}),
                  "write standard output: No space left on device");
    expectAllRecorded();

    // A dead pipe on standard output: status 1 and a logged broken pipe, not death by SIGPIPE.
    const ProgramRun noReader = runIntoDeadPipe(1);
    EXPECT_EQ(noReader.status, 1);
    EXPECT_TRUE(
        std::regex_match(noReader.err, std::regex(kStamp + "write standard output: Broken pipe\n")))
        << noReader.err;
    // runIntoDeadPipe runs on today's date.
    sql({"UPDATE datastat SET _intday = 240624"});
    expectAllRecorded();

    // A log line lost before the library starts, and the run still records everything.
    std::ofstream(folder_ / "app.yml")
        << "mysql:\n  host: \"" << sandbox().host << "\"\n  port: [1]\n  user: \"" << sandbox().user
        << "\"\n  password: \"" << sandbox().password << "\"\n  database: \"" << schema_ << "\"\n";
    // Here descriptor 2 is the dead pipe, and standard output goes to its file.
    const ProgramRun noLogReader = runIntoDeadPipe(2);
    EXPECT_EQ(noLogReader.status, 1);
    // datastat was emptied above, so yesterday's map is empty.
    EXPECT_EQ(noLogReader.out.substr(0, 6), "map[]\n");
    sql({"UPDATE datastat SET _intday = 240624"});
    expectAllRecorded();
}

}  // namespace
}  // namespace tablegrowth
