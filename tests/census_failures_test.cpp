// The census end to end: how a run fails, and what it keeps when it does.

#include "census_run.h"

namespace tablegrowth {
namespace {

// Four failures follow one another, each with its own app.yml: a wrong password, a login that may
// only SELECT, the same login once datastat exists, and a port where nothing listens. The last
// argument of expectFailure is compared with what the run printed on standard output, which is
// empty unless the failure comes after the load.
TEST_F(CensusTest, DatabaseFailuresEndTheRunWithOneLogLine) {
    writeConfig(sandbox().user, "wrong-Password-42");
    // The client host in the message is matched with [^']+ because the address the server sees
    // varies.
    expectFailure(run({}, "wrong-Password-42"),
                  "Error 1045 \\(28000\\): Access denied for user 'sandbox_admin'@'[^']+' "
                  "\\(using password: YES\\)",
                  "");

    // Dropping first means a user left by an earlier run cannot make CREATE USER fail.
    adminExecute({"DROP USER IF EXISTS 'tg_reader'@'%'",
                  "CREATE USER 'tg_reader'@'%' IDENTIFIED BY 'reader-Pass-1'",
                  "GRANT SELECT ON `" + schema_ + "`.* TO 'tg_reader'@'%'"});
    writeConfig("tg_reader", "reader-Pass-1");
    // May not create datastat: the load reports the missing table.
    expectFailure(run({}, "reader-Pass-1"),
                  "Error 1146 \\(42S02\\): Table '" + schema_ + ".datastat' doesn't exist", "");

    // May read datastat but not add to it: the first insert ends the run.
    writeConfig(sandbox().user, sandbox().password);
    // The admin's run on the 23rd creates datastat and records it with count 0. The reader's run
    // on the 24th can therefore load and print "map[datastat:0]" before its first insert is
    // refused.
    ASSERT_EQ(runOn("2024-06-23").status, 0);
    writeConfig("tg_reader", "reader-Pass-1");
    expectFailure(run({.fakeTime = noonOf("2024-06-24")}, "reader-Pass-1"),
                  "Error 1142 \\(42000\\): INSERT command denied to user 'tg_reader'@'[^']+' for "
                  "table `" +
                      schema_ + "`.`datastat`",
                  "map[datastat:0]\n");
    // Removes the reader so no extra login outlives the test.
    adminExecute({"DROP USER 'tg_reader'@'%'"});

    // Nothing listens on port 1 of the loopback address, so the connect is refused before any
    // query.
    writeConfig(sandbox().user, sandbox().password, "127.0.0.1:1");
    expectFailure(run(), "connect to 127.0.0.1:1: Connection refused", "");
}

// The setting is the schema name followed by NUL and "x". It must fail the run rather than be cut
// at the NUL and silently name the real schema.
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

TEST_F(CensusTest, BadConfigurationIsLoggedAndTheRunGoesOn) {
    // The expected message is a refused connection on the default address, which a running server
    // there would not give.
    if (somethingListensOn3306()) GTEST_SKIP() << "a server listens on 127.0.0.1:3306";
    // host is given as a YAML sequence, which cannot be read as a string.
    std::ofstream(folder_ / "app.yml") << "mysql:\n  host: [a, b]\n  user: u\n  password: p\n";
    expectFailure(run(),
                  "无法解析YAML: yaml: unmarshal errors:\n"
                  "  line 2: cannot unmarshal !!seq into string\n" +
                      kStamp + "connect to 127.0.0.1:3306: Connection refused");
}

TEST_F(CensusTest, TableDroppedAfterTheListingEndsTheRunAtItsCount) {
    sql({"CREATE TABLE t1 (id INT)", "CREATE TABLE t2 (id INT)", "INSERT INTO t1 VALUES (1)",
         "INSERT INTO t2 VALUES (1)"});
    // The first run creates datastat, so the second run's failure comes at a count and not at the
    // load.
    ASSERT_EQ(runOn("2024-06-23").status, 0);  // datastat exists from here on

    // Holding both tables locked, the test sees which one the run counts first, and drops
    // the other before letting the count go on.
    Database locker(adminLogin(schema_));
    // With both tables locked, the run's first COUNT(*) blocks, which gives the test time to see
    // which table it picked.
    ASSERT_TRUE(locker.execute("LOCK TABLES t1 WRITE, t2 WRITE").has_value());
    ProgramRun result;
    std::thread runner([&] { result = runOn("2024-06-24"); });
    std::string waitingOn;
    // Polls the process list up to 500 times, 10 ms apart, for the blocked count statement in the
    // test schema.
    for (int i = 0; i < 500 && waitingOn.empty(); ++i) {
        Database watcher(adminLogin());
        auto rows = watcher.query(
            "SELECT INFO FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT COUNT(*) "
            "FROM%' "
            "AND DB = ?",
            {schema_});
        if (rows && rows->next().value_or(false)) waitingOn = rows->text(0).value_or("");
        if (waitingOn.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The count statement writes the table name in backquotes, so "`t1`" cannot match inside
    // another name.
    const bool firstIsT1 = waitingOn.find("`t1`") != std::string::npos;
    // The locking session may drop a table it holds locked; UNLOCK then lets the waiting count
    // finish.
    EXPECT_TRUE(locker.execute(std::string("DROP TABLE ") + (firstIsT1 ? "t2" : "t1")).has_value());
    EXPECT_TRUE(locker.execute("UNLOCK TABLES").has_value());
    runner.join();

    const std::string counted = firstIsT1 ? "t1" : "t2";
    const std::string dropped = firstIsT1 ? "t2" : "t1";
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(
        std::regex_match(result.err, std::regex(kStamp + "Error 1146 \\(42S02\\): Table '" +
                                                schema_ + "." + dropped + "' doesn't exist\n")))
        << result.err;
    // What was printed and stored before the failure stays.
    EXPECT_NE(result.out.find("240624-" + counted + " : [1] \t:1\n"), std::string::npos)
        << result.out;
    // The record inserted for the table counted first stays, dated 240624, although the run ends
    // with status 1.
    const std::vector<StoredRecord> stored = records();
    EXPECT_TRUE(holds(stored, {.name = counted, .count = 1, .day = 240624}));
}

TEST_F(CensusTest, ClosedStandardStreamsAreNotTakenOverByTheConnection) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1), (2)"});
    // Closes all three standard descriptors, then only standard output, then only standard error.
    // A descriptor the connection opens could take a freed low number, yet each run must still end
    // with status 0 and records.
    for (const std::string closed : {"<&- >&- 2>&-", ">&-", "2>&-"}) {
        SCOPED_TRACE(closed);
        // Each round starts without datastat, so there is no earlier record: items grows by its
        // full 2, and exactly two records (items and datastat) are stored.
        sql({"DROP TABLE IF EXISTS datastat"});
        // Today's date: the clock-faking wrapper itself needs its standard streams.
        const ProgramRun result = run({.redirect = closed});
        EXPECT_EQ(result.status, 0);
        const std::vector<StoredRecord> stored = records();
        EXPECT_EQ(stored.size(), 2u);
        EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const StoredRecord& record) {
            return record.name == "items" && record.count == 2 && record.growth == 2;
        }));
    }
}

TEST_F(CensusTest, LostOutputFailsTheRunAfterEveryTableIsRecorded) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1), (2)",
         "CREATE TABLE orders (id INT)"});
    // Checks the three records (items, orders and datastat itself), then empties datastat so the
    // next case starts with no earlier day.
    const auto expectAllRecorded = [&] {
        const std::vector<StoredRecord> stored = records();
        EXPECT_EQ(stored.size(), 3u);
        EXPECT_TRUE(holds(stored, {.name = "items", .count = 2, .growth = 2, .day = 240624}));
        EXPECT_TRUE(holds(stored, {.name = "orders", .day = 240624}));
        sql({"DELETE FROM datastat"});
    };

    // Writing to /dev/full fails with no space left; every table is already recorded when the
    // output error ends the run.
    expectFailure(run({.fakeTime = noonOf("2024-06-24"), .redirect = ">/dev/full"}),
                  "write standard output: No space left on device");
    expectAllRecorded();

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
    const ProgramRun noLogReader = runIntoDeadPipe(2);
    EXPECT_EQ(noLogReader.status, 1);
    EXPECT_EQ(noLogReader.out.substr(0, 6), "map[]\n");
    sql({"UPDATE datastat SET _intday = 240624"});
    expectAllRecorded();
}

}  // namespace
}  // namespace tablegrowth
