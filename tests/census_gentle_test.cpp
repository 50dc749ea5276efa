// The census beside an application: a lock it cannot get in time, a busy server it waits
// for, a big table counted a range at a time so that a DDL never waits for the whole count.

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "census_run.h"

namespace tablegrowth {
namespace {

// Adds census settings to the census end to end runs, and collects the names that got a record
// whatever their order or count.
class GentleCensusTest : public CensusTest {
protected:
    // Adds a census section of `lines` to the test's app.yml.
    void censusSettings(const std::string& lines) {
        // Appended, so the mysql section already written stays and the census section follows it.
        std::ofstream(folder_ / "app.yml", std::ios::app) << "census:\n" << lines;
    }

    std::set<std::string> recordedNames() {
        std::set<std::string> names;
        for (const StoredRecord& record : records()) names.insert(record.name);
        return names;
    }
};

// With a lock wait of 1 second, the held write lock makes the count of `locked` time out twice:
// once in its turn and once when it is tried after the others. The run stores records for a and z
// (and for datastat, which is also a table of the schema), prints z's count and then ends with
// status 1.
TEST_F(GentleCensusTest, ATableLockedPastTheWaitGetsNoRecordAndTheRunFailsAfterTheRest) {
    sql({"CREATE TABLE a (id INT)", "CREATE TABLE locked (id INT)", "CREATE TABLE z (id INT)",
         "INSERT INTO z VALUES (1), (2)"});
    censusSettings("  lock_wait_timeout: 1\n");
    Database locker(adminLogin(schema_));
    ASSERT_TRUE(locker.execute("LOCK TABLES locked WRITE").has_value());
    const ProgramRun run = runOn("2024-06-24");
    EXPECT_TRUE(locker.execute("UNLOCK TABLES").has_value());
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string timeout =
        "(Error 1205 (HY000): Lock wait timeout exceeded; try restarting transaction)";
    EXPECT_NE(run.err.find("the lock of locked did not come in time " + timeout +
                           ": it is tried again after the other tables"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("locked gets no record: its lock did not come in time again " +
                           timeout),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 table was not counted, locked by another session past the "
                           "census's lock_wait_timeout: locked"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(recordedNames(), (std::set<std::string>{"a", "datastat", "z"}));
    EXPECT_NE(run.out.find("240624-z : [2] \t:2\n"), std::string::npos) << run.out;
}

TEST_F(GentleCensusTest, ABusyServerIsWaitedForAsLongAsTheSettingAllowsAndSaid) {
    sql({"CREATE TABLE t (id INT)"});
    censusSettings("  yield_above: 2\n  yield_most_seconds: 1\n");
    // Four statements running keep Threads_running above 2 while the census runs.
    std::vector<std::thread> sleepers;
    // Four SLEEP(2) sessions keep Threads_running above yield_above 2 for about two seconds,
    // longer than the one second yield_most_seconds allows the census to wait.
    for (int i = 0; i < 4; ++i)
        sleepers.emplace_back([] {
            Database busy(adminLogin());
            (void)busy.execute("SELECT SLEEP(2)");
        });
    bool busy = false;
    // Polls up to 300 times, 10 ms apart, until all four sleepers show in the process list, so the
    // census only starts against a busy server.
    for (int i = 0; i < 300 && !busy; ++i) {
        Database watcher(adminLogin());
        auto rows = watcher.query(
            "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO = 'SELECT SLEEP(2)'");
        busy = rows && rows->next().value_or(false) && rows->integer(0).value_or(0) == 4;
        if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(busy);
    const ProgramRun run = runOn("2024-06-24");
    for (std::thread& sleeper : sleepers) sleeper.join();
    // Waiting the most the setting allows is logged, but the run still succeeds and records the
    // table.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(" for Threads_running to fall to 2 or below before counting "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("in all for Threads_running to fall to 2 or below, the most "
                           "census.yield_most_seconds allows: it goes on without waiting"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(recordedNames(), (std::set<std::string>{"datastat", "t"}));
}

TEST_F(GentleCensusTest, SettingsThatAreNotSoStopTheRunBeforeItConnects) {
    // A value that is not a number stops the run before it connects, so nothing reaches standard
    // output.
    censusSettings("  range_rows: ten\n");
    const ProgramRun run = runOn("2024-06-24");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("census.range_rows must be a whole number of rows from 1000 to "
                           "100000000, not \"ten\""),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(GentleCensusTest, RangesOverSparseAndExtremeKeysCountEveryRowOnce) {
    // seq_1_to_2500 fills ids 1..2500, and five more keys lie far outside that run, down to the
    // smallest and up to the largest BIGINT, for 2505 rows. keyed has a unique NOT NULL key
    // instead of a primary key, with gaps of 1000 between its 1500 values.
    sql({"CREATE TABLE sparse (id BIGINT PRIMARY KEY)",
         "INSERT INTO sparse SELECT seq FROM seq_1_to_2500",
         "INSERT INTO sparse VALUES (-9223372036854775808), (-5), (0), (9223372036854775807), "
         "(4611686018427387904)",
         "CREATE TABLE keyed (code INT NOT NULL, UNIQUE KEY (code))",
         "INSERT INTO keyed SELECT seq * 1000 FROM seq_1_to_1500"});
    // With ranges of 1000 rows from the first table on, each table here is counted in several
    // ranges, and the expected totals show no row is missed or counted twice.
    censusSettings("  count_in_ranges_from: 0\n  range_rows: 1000\n");
    const ProgramRun run = runOn("2024-06-24");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("240624-sparse : [2505] \t:2505\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("240624-keyed : [1500] \t:1500\n"), std::string::npos) << run.out;
}

// A table big enough that counting it takes a couple of thousand ranges.
class SlowGentleCensusTest : public GentleCensusTest {};

TEST_F(SlowGentleCensusTest, ARangedCountLetsADdlPassMidCountAndIsExact) {
    constexpr int kRows = 2000000;
    sql({"CREATE TABLE big (id INT PRIMARY KEY, note CHAR(1))",
         "INSERT INTO big SELECT seq, 'x' FROM seq_1_to_" + std::to_string(kRows),
         "CREATE TABLE small (n INT)", "INSERT INTO small VALUES (1)"});
    censusSettings("  count_in_ranges_from: 0\n  range_rows: 1000\n");
    std::atomic<bool> finished = false;
    ProgramRun run;
    // The census runs on its own thread; `finished` lets countingBig stop polling once the run is
    // over.
    std::thread census([&] {
        run = runOn("2024-06-24");
        finished = true;
    });
    const std::string range =
        "SELECT COUNT(*) FROM `" + schema_ + "`.`big` WHERE `id` >= ";
    // Whether the census is counting a range of big now.
    const auto countingBig = [&] {
        // Polls up to 5000 times, 1 ms apart, for a range statement on big in the process list.
        for (int i = 0; i < 5000 && !finished; ++i) {
            Database watcher(adminLogin());
            auto rows = watcher.query(
                "SELECT 1 FROM information_schema.PROCESSLIST WHERE INFO LIKE CONCAT(?, '%')",
                {range});
            if (rows && rows->next().value_or(false)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    ASSERT_TRUE(countingBig()) << "the census never counted big in ranges";
    // The DDL waits for the range being counted, not for the table's whole count: the census
    // goes on counting big after it.
    adminExecute({"ALTER TABLE `" + schema_ + "`.big ADD COLUMN later INT"});
    EXPECT_TRUE(countingBig()) << "the ALTER waited for the whole count";
    census.join();
    EXPECT_EQ(run.status, 0) << run.err;
    bool seen = false;
    for (const StoredRecord& record : records()) {
        if (record.name != "big") continue;
        seen = true;
        // Exactly 2000000 even with a column added mid-count: no range was missed or repeated.
        EXPECT_EQ(record.count, kRows) << "every row, counted once";
    }
    EXPECT_TRUE(seen);
    EXPECT_NE(run.out.find("240624-small : [1] \t:1\n"), std::string::npos) << run.out;
}

// With the ranges off and the server's own lock wait, the census sends the statements it
// always has; by default each of its sessions sets its lock wait first. A server of its own:
// the general log is the whole server's.
TEST(SlowGentleCensusStatements, OffTheyAreTheCensussOwnAndByDefaultTheLockWaitComesFirst) {
    // A server started for this test alone, so the server-wide general log holds only this test's
    // sessions.
    const testing::PrivateServer server("census-statements");
    ASSERT_TRUE(server.started);
    // log_output = 'TABLE' sends the general log to mysql.general_log, where the statements below
    // read it back.
    ASSERT_TRUE(server.rootSql(
        "CREATE DATABASE shop; CREATE TABLE shop.orders (id INT PRIMARY KEY); "
        "INSERT INTO shop.orders VALUES (1), (2), (3); SET GLOBAL log_output = 'TABLE'; "
        "SET GLOBAL general_log = 1"));
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "census-statements";
    std::filesystem::create_directories(folder);
    // Each run writes a fresh app.yml for the private server and then appends `section`.
    const auto censusWith = [&](const std::string& section) {
        writeAppYml(folder, Mysql{.Host = "127.0.0.1:" + std::to_string(server.port),
                                  .User = server.user,
                                  .Password = server.password,
                                  .Database = "shop"});
        std::ofstream(folder / "app.yml", std::ios::app) << section;
        return runProgram(TABLEGROWTH_BINARY, folder, {.fakeTime = "2024-06-24 12:00:00"});
    };
    // The statements of the census's sessions, each session's in order.
    const auto statements = [&]() {
        Database root(Login{.user = server.user,
                            .password = server.password,
                            .host = "127.0.0.1:" + std::to_string(server.port)});
        std::vector<std::vector<std::string>> sessions;
        // Only sessions whose connect entry names the database shop count as the census's; their
        // statements come back in time order.
        auto rows = root.query(
            "SELECT thread_id, CAST(argument AS CHAR) FROM mysql.general_log WHERE command_type "
            "IN ('Query', 'Execute') AND thread_id IN (SELECT thread_id FROM mysql.general_log "
            "WHERE command_type = 'Connect' AND argument LIKE '%on shop%') ORDER BY event_time, "
            "thread_id");
        EXPECT_TRUE(rows.has_value());
        // Maps a thread id to its place in `sessions`, so sessions keep the order their first
        // statements appear in.
        std::map<std::int64_t, std::size_t> index;
        while (rows && rows->next().value_or(false)) {
            const std::int64_t thread = rows->integer(0).value_or(0);
            if (!index.contains(thread)) {
                index[thread] = sessions.size();
                sessions.emplace_back();
            }
            sessions[index[thread]].push_back(rows->text(1).value_or(""));
        }
        return sessions;
    };
    // With the server's own lock wait and no ranges, the census sends no lock wait setting, no
    // LIMIT and no STATUS query, and counts datastat and orders with one plain COUNT(*) each.
    const ProgramRun off = censusWith("census:\n  lock_wait_timeout: server\n");
    EXPECT_EQ(off.status, 0) << off.err;
    const auto offSessions = statements();
    ASSERT_FALSE(offSessions.empty());
    std::set<std::string> counted;
    for (const auto& session : offSessions) {
        for (const std::string& statement : session) {
            EXPECT_EQ(statement.find("lock_wait_timeout"), std::string::npos) << statement;
            EXPECT_EQ(statement.find("LIMIT"), std::string::npos) << statement;
            EXPECT_EQ(statement.find("STATUS"), std::string::npos) << statement;
            if (statement.starts_with("SELECT COUNT(*) FROM `shop`.`"))
                counted.insert(statement);
        }
    }
    EXPECT_EQ(counted, (std::set<std::string>{"SELECT COUNT(*) FROM `shop`.`datastat`",
                                              "SELECT COUNT(*) FROM `shop`.`orders`"}));
    // Emptied so the second run's statements are read alone.
    ASSERT_TRUE(server.rootSql("TRUNCATE mysql.general_log"));
    const ProgramRun byDefault = censusWith("");
    EXPECT_EQ(byDefault.status, 0) << byDefault.err;
    const auto defaultSessions = statements();
    ASSERT_FALSE(defaultSessions.empty());
    for (const auto& session : defaultSessions) {
        ASSERT_FALSE(session.empty());
        // By default every session's first statement sets a 300-second lock wait, and it is sent
        // only once per session.
        EXPECT_EQ(session.front(), "SET SESSION lock_wait_timeout = 300");
        EXPECT_EQ(std::count(session.begin(), session.end(), session.front()), 1);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tablegrowth
