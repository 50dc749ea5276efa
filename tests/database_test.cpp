// The database handle against a real MariaDB server.

#include <gtest/gtest.h>

#include <netdb.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mysql/database.h"
#include "sandbox.h"

namespace tablegrowth {
namespace {

using testing::adminExecute;
using testing::adminLogin;
using testing::sandbox;

// Returns the server's id of the connection this statement ran on, or "" after recording a test
// failure. The handle may run successive calls on different connections, so two calls need not
// agree.
std::string connectionId(Database& database) {
    auto rows = database.query("SELECT CONNECTION_ID()");
    EXPECT_TRUE(rows.has_value()) << rows.error().message;
    if (!rows) return "";
    EXPECT_TRUE(rows->next().value_or(false));
    return rows->text(0).value_or("");
}

// The ids of the server's connections that run as `user`.
std::set<std::string> connectionsOf(const std::string& user) {
    std::set<std::string> ids;
    // A handle of its own, closed on return. When `user` is the admin login, this handle's own
    // connection is among the ids it finds.
    Database admin(adminLogin());
    auto rows = admin.query("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ?", {user});
    EXPECT_TRUE(rows.has_value());
    if (!rows) return ids;
    while (rows->next().value_or(false)) ids.insert(*rows->text(0));
    return ids;
}

// The suite's setup only creates the schema and tables and never empties them, so a test that
// depends on their contents removes its own rows first.
class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // ctest runs each test in a process of its own, several at once: nothing here may
        // undo what another test's process set up, and each test has a table of its own.
        adminExecute({"CREATE DATABASE IF NOT EXISTS tg_handle CHARACTER SET utf8mb4",
                      "CREATE TABLE IF NOT EXISTS tg_handle.t (name VARCHAR(64), n BIGINT)",
                      "CREATE TABLE IF NOT EXISTS tg_handle.t_log (name VARCHAR(64), n BIGINT)"});
    }
};

// Shows that texts and 64-bit integers round-trip both as bound values and in plain statements.
TEST_F(DatabaseTest, BoundAndPlainStatementsCarryTextsAndIntegers) {
    Database database(adminLogin("tg_handle"));
    const std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // Rows from earlier runs may still be in t, since the suite's setup does not clear it.
    ASSERT_TRUE(database.execute("DELETE FROM t").has_value());
    for (const auto& [name, n] : std::vector<std::pair<std::string, std::int64_t>>{
             {"最小", smallest}, {"最大", largest}, {"零 'quoted' `x`", 0}}) {
        auto inserted = database.execute("INSERT INTO t (name, n) VALUES (?, ?)", {name, n});
        ASSERT_TRUE(inserted.has_value()) << inserted.error().message;
    }

    // The first condition matches the largest value by number and the second the smallest by name;
    // ORDER BY n puts the smallest first.
    auto bound = database.query("SELECT name, n FROM t WHERE n = ? OR name = ? ORDER BY n",
                                {largest, std::string("最小")});
    ASSERT_TRUE(bound.has_value()) << bound.error().message;
    ASSERT_TRUE(bound->next().value());
    EXPECT_EQ(bound->text(0).value(), "最小");
    EXPECT_EQ(bound->integer(1).value(), smallest);
    // text() on an integer column gives its decimal form: 19 digits and the sign for the smallest
    // int64.
    EXPECT_EQ(bound->text(1).value(), "-9223372036854775808");
    ASSERT_TRUE(bound->next().value());
    EXPECT_EQ(bound->text(0).value(), "最大");
    EXPECT_EQ(bound->integer(1).value(), largest);
    EXPECT_FALSE(bound->next().value());
    // Reading past the end keeps returning false rather than an error.
    EXPECT_FALSE(bound->next().value());
    bound->close();

    // A query that returns no rows at all reads as an empty result.
    for (const std::vector<BoundValue>& values : {std::vector<BoundValue>{}, {std::int64_t{-1}}}) {
        auto none = database.query(
            values.empty() ? "DELETE FROM t WHERE n = -1" : "DELETE FROM t WHERE n = ?", values);
        ASSERT_TRUE(none.has_value()) << none.error().message;
        EXPECT_FALSE(none->next().value());
    }

    // The NULL column gives text() a NULL to report on.
    auto plain = database.query("SELECT name, n, NULL FROM t WHERE n = 0");
    ASSERT_TRUE(plain.has_value()) << plain.error().message;
    ASSERT_TRUE(plain->next().value());
    EXPECT_EQ(plain->text(0).value(), "零 'quoted' `x`");
    EXPECT_EQ(plain->integer(1).value(), 0);
    // Failures name the column and the statement.
    const std::string statement = "\"SELECT name, n, NULL FROM t WHERE n = 0\"";
    // Indexes are 0-based while messages count columns from 1: index 0 is "column 1". The
    // offending text is quoted in the message.
    EXPECT_EQ(plain->integer(0).error().message,
              "column 1 of " + statement + ": \"零 'quoted' `x`\" is not a 64-bit integer");
    EXPECT_EQ(plain->text(2).error().message, "column 3 of " + statement + " is NULL");
    // Index 3 lies past the row's three columns.
    EXPECT_EQ(plain->text(3).error().message, "no column 4 of " + statement + " in this row");
    EXPECT_FALSE(plain->next().value());
}

TEST_F(DatabaseTest, ConnectionSpeaksUtf8mb4GeneralCi) {
    Database database(adminLogin());
    auto rows = database.query(
        "SELECT @@collation_connection, @@character_set_client, @@character_set_results");
    ASSERT_TRUE(rows.has_value());
    ASSERT_TRUE(rows->next().value());
    EXPECT_EQ(rows->text(0).value(), "utf8mb4_general_ci");
    EXPECT_EQ(rows->text(1).value(), "utf8mb4");
    EXPECT_EQ(rows->text(2).value(), "utf8mb4");
}

// A result that has not been read to its end still holds its connection, so a second statement
// must run on another one.
TEST_F(DatabaseTest, StatementWhileAResultStreamsGetsItsOwnConnection) {
    Database database(adminLogin("tg_handle"));
    // UNION ALL gives a second row, which keeps the result open after its first row has been read.
    auto first = database.query("SELECT CONNECTION_ID() UNION ALL SELECT 0");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->next().value());
    const std::string streaming = first->text(0).value();
    const std::string other = connectionId(database);
    EXPECT_NE(streaming, other);
    // The first result still streams on its own connection.
    ASSERT_TRUE(first->next().value());
    EXPECT_EQ(first->text(0).value(), "0");
    first->close();
    // Both connections are idle now, and reused.
    const std::set<std::string> reused = {connectionId(database), connectionId(database)};
    EXPECT_TRUE(reused.count(streaming) || reused.count(other));
}

// A user of its own, so that connectionsOf counts only this handle's connections and none from
// tests running in parallel as the admin.
TEST_F(DatabaseTest, KeepsAtMostTwoIdleConnections) {
    adminExecute({"DROP USER IF EXISTS 'tg_idle'@'%'",
                  "CREATE USER 'tg_idle'@'%' IDENTIFIED BY 'idle-pass'"});
    {
        Database database(
            Login{.user = "tg_idle", .password = "idle-pass", .host = sandbox().host});
        std::vector<Rows> open;
        // Each Rows kept in `open` holds its connection, which forces three connections to be open
        // at once.
        for (int i = 0; i < 3; ++i) {
            auto rows = database.query("SELECT 1");
            ASSERT_TRUE(rows.has_value()) << rows.error().message;
            open.push_back(std::move(*rows));
        }
        EXPECT_EQ(connectionsOf("tg_idle").size(), 3u);
        // Destroying the three results hands their connections back; the test expects one of the
        // three to be ended.
        open.clear();
        // The third connection was ended on return; the server may take a moment to notice.
        std::set<std::string> left;
        // Polls up to 50 times at 20 ms each, about one second, for the server to drop the ended
        // connection.
        for (int i = 0; i < 50; ++i) {
            left = connectionsOf("tg_idle");
            if (left.size() <= 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(left.size(), 2u);
        // close ends the two idle connections; the wait after the block checks that they are gone.
        database.close();
    }
    std::set<std::string> left;
    // The condition refreshes `left` on every try and stops as soon as it is empty, or after 50
    // tries.
    for (int i = 0; i < 50 && !(left = connectionsOf("tg_idle")).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(left.empty()) << "close ends the idle connections";
}

TEST_F(DatabaseTest, GeneralLogShowsPreparedStatementsForValuesAndNothingElse) {
    // With log_output set to TABLE, the general log can be read with SQL from mysql.general_log.
    adminExecute({"SET GLOBAL log_output = 'TABLE'", "SET GLOBAL general_log = 1"});
    std::string id;
    {
        Database database(adminLogin("tg_handle"));
        // Every statement below must run on this same connection for the log to list all of them
        // under one thread_id. Each result is therefore finished before the next statement.
        id = connectionId(database);
        ASSERT_TRUE(database
                        .execute("INSERT INTO t_log (name, n) VALUES (?, ?)",
                                 {std::string("logged"), std::int64_t{7}})
                        .has_value());
        auto rows = database.query("SELECT n FROM t_log WHERE name = ?", {std::string("logged")});
        ASSERT_TRUE(rows.has_value());
        // Reading to the end frees the connection, so the DELETE that follows reuses it.
        while (rows->next().value_or(false)) {
        }
        rows->close();
        ASSERT_TRUE(database.execute("DELETE FROM t_log WHERE name = 'logged'").has_value());
        database.close();
    }
    std::vector<std::string> commands;
    // Waits up to about one second for the Quit written by close to appear in the log.
    for (int wait = 0; wait < 50; ++wait) {
        commands.clear();
        Database admin(adminLogin());
        auto rows =
            admin.query("SELECT command_type FROM mysql.general_log WHERE thread_id = ?", {id});
        ASSERT_TRUE(rows.has_value());
        while (rows->next().value_or(false)) commands.push_back(*rows->text(0));
        if (!commands.empty() && commands.back() == "Quit") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Logging is switched off once the entries are read, before anything is compared.
    adminExecute({"SET GLOBAL general_log = 0"});
    // In order: the login; connectionId's plain SELECT; prepare, execute and close for the bound
    // INSERT, then again for the bound SELECT; the plain DELETE; close's Quit. No other command
    // appears, such as a statement that sets the character set.
    const std::vector<std::string> expected = {"Connect",    "Query",   "Prepare", "Execute",
                                               "Close stmt", "Prepare", "Execute", "Close stmt",
                                               "Query",      "Quit"};
    EXPECT_EQ(commands, expected);
}

TEST_F(DatabaseTest, IdleConnectionsKilledElsewhereAreReplaced) {
    Database database(adminLogin("tg_handle"));
    // Two results open at once leave two idle connections behind.
    std::set<std::string> killed;
    {
        // Two results open at once need two connections. Leaving the block destroys both, and both
        // connections go back idle.
        auto first = database.query("SELECT CONNECTION_ID()");
        auto second = database.query("SELECT CONNECTION_ID()");
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(first->next().value() && second->next().value());
        killed = {first->text(0).value(), second->text(0).value()};
    }
    // killed holds exactly two ids, so begin() and rbegin() below name one each.
    ASSERT_EQ(killed.size(), 2u);
    // KILL runs from a separate admin connection, which ends each idle connection behind the
    // handle's back.
    for (const std::string& id : killed) adminExecute({"KILL " + id});
    for (int i = 0; i < 50; ++i) {
        const auto alive = connectionsOf(sandbox().user);
        if (!alive.count(*killed.begin()) && !alive.count(*killed.rbegin())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The server ends a killed connection's thread a moment before its socket closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Both idle connections are found dead before use; the third try opens a new one.
    auto rows = database.query("SELECT CONNECTION_ID()");
    ASSERT_TRUE(rows.has_value()) << rows.error().message;
    ASSERT_TRUE(rows->next().value());
    // The connection the statement ran on must be a new one, neither of the two killed.
    EXPECT_EQ(killed.count(rows->text(0).value()), 0u);
}

TEST_F(DatabaseTest, ServerErrorsKeepCodeStateAndMessage) {
    Database database(adminLogin("tg_handle"));
    // Server errors read "Error <code> (<SQLSTATE>): <server text>", the same on the plain path
    // and the bound one.
    EXPECT_EQ(database.query("SELECT * FROM missing").error().message,
              "Error 1146 (42S02): Table 'tg_handle.missing' doesn't exist");
    EXPECT_EQ(
        database.query("SELECT * FROM missing WHERE x = ?", {std::string("v")}).error().message,
        "Error 1146 (42S02): Table 'tg_handle.missing' doesn't exist");
    EXPECT_EQ(database.execute("SELEKT 1").error().message,
              "Error 1064 (42000): You have an error in your SQL syntax; check the manual that "
              "corresponds to your MariaDB server version for the right syntax to use near "
              "'SELEKT 1' at line 1");
    // The connection stays usable after a server error.
    EXPECT_FALSE(connectionId(database).empty());

    // An unknown schema fails during login, yet the message takes the server-error form rather
    // than the "connect to" form.
    Database unknownSchema(adminLogin("tg_no_such_schema"));
    EXPECT_EQ(unknownSchema.query("SELECT 1").error().message,
              "Error 1049 (42000): Unknown database 'tg_no_such_schema'");
}

TEST_F(DatabaseTest, WrongPasswordIsRefusedWithoutShowingIt) {
    const std::string password = "wrong-Secret-4711";
    Database database(Login{.user = sandbox().user, .password = password, .host = sandbox().host});
    const std::string message = database.query("SELECT 1").error().message;
    // rfind(..., 0) == 0 checks that the message starts with this text; the host after the @
    // depends on the setup.
    EXPECT_EQ(message.rfind("Error 1045 (28000): Access denied for user 'sandbox_admin'@", 0), 0u)
        << message;
    EXPECT_EQ(message.find(password), std::string::npos) << message;
}

TEST_F(DatabaseTest, UnreachableServersAreNamedWithTheSystemsReason) {
    // Port 1 on the loopback has no listener, so the system's refusal text is passed through.
    Database refused(Login{.user = "u", .password = "p", .host = "127.0.0.1:1"});
    EXPECT_EQ(refused.query("SELECT 1").error().message,
              "connect to 127.0.0.1:1: Connection refused");

    Database unknown(Login{.user = "u", .password = "p", .host = "nosuchhost.invalid:3306"});
    addrinfo* found = nullptr;
    // The lookup is repeated here so that the expected text uses this system's own gai_strerror
    // wording. If the name resolved, the case would prove nothing, hence the assert.
    const int lookup = getaddrinfo("nosuchhost.invalid", "3306", nullptr, &found);
    ASSERT_NE(lookup, 0) << "the name resolves here";
    EXPECT_EQ(unknown.execute("SELECT 1").error().message,
              std::string("lookup nosuchhost.invalid: ") + gai_strerror(lookup));

    // A port that is not a number is reported with the address as given.
    Database badPort(Login{.user = "u", .password = "p", .host = "127.0.0.1:port"});
    EXPECT_EQ(badPort.query("SELECT 1").error().message,
              "address \"127.0.0.1:port\": invalid port \"port\"");

    // An empty user name gets a message of its own, naming the mysql.user setting.
    Database noUser(Login{.user = "", .password = "p", .host = sandbox().host});
    EXPECT_EQ(noUser.query("SELECT 1").error().message,
              "connect to " + sandbox().host + ": no login name given (mysql.user is empty)");
}

TEST_F(DatabaseTest, SettingsWithANulCharacterAreRefusedBeforeConnecting) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL and the text after it in the std::string; a plain C string would
    // end at the NUL.
    const std::string password = "pass\0word-Secret"s;
    const struct {
        Login login;
        const char* text;
    } cases[] = {
        {{.user = sandbox().user, .password = sandbox().password, .host = sandbox().host + "\0x"s},
         "mysql.host holds a NUL character"},
        {{.user = sandbox().user + "\0x"s, .password = sandbox().password, .host = sandbox().host},
         "mysql.user holds a NUL character"},
        {{.user = sandbox().user, .password = password, .host = sandbox().host},
         "mysql.password holds a NUL character"},
        {{.user = sandbox().user,
          .password = sandbox().password,
          .host = sandbox().host,
          .database = "tg_handle\0x"s},
         "mysql.database holds a NUL character"},
    };
    // Each case gets a fresh handle, and the message names only the setting, never its value.
    for (const auto& c : cases) {
        Database database(c.login);
        EXPECT_EQ(database.query("SELECT 1").error().message, c.text);
    }
}

TEST_F(DatabaseTest, ReachesTheServerOverIpv6AndLocalhost) {
    // localhost and bracketed IPv6 addresses carry the port after the last colon; IPv6 is tried
    // only where the sandbox has it.
    std::vector<std::string> hosts = {"localhost:" + std::to_string(sandbox().port)};
    if (sandbox().hasIpv6) hosts.push_back("[::1]:" + std::to_string(sandbox().port));
    for (const std::string& host : hosts) {
        Database database(
            Login{.user = sandbox().user, .password = sandbox().password, .host = host});
        auto rows = database.query("SELECT 1");
        EXPECT_TRUE(rows.has_value()) << host << ": " << (rows ? "" : rows.error().message);
    }
}

TEST_F(DatabaseTest, StreamKilledAfterItsFirstRowsFailsWithTheServersError) {
    Database database(adminLogin("tg_handle"));
    const struct {
        const char* kill;
        std::set<std::string> texts;  // what the broken stream may read
    } cases[] = {
        {"KILL QUERY ", {"Error 1317 (70100): Query execution was interrupted"}},
        // The server may send its reason before it closes the connection, or only close it.
        {"KILL ", {"Error 1927 (70100): Connection was killed", "invalid connection"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kill);
        // A few hundred MB if it ran to its end: far more than the sockets hold.
        auto rows = database.query(
            "SELECT CONNECTION_ID(), seq, REPEAT('x', 1000) FROM seq_1_to_1000000 WHERE seq > ?",
            {std::int64_t{0}});
        ASSERT_TRUE(rows.has_value()) << rows.error().message;
        ASSERT_TRUE(rows->next().value());
        // The first row carries the id of the connection that is streaming, which is the one to
        // kill.
        adminExecute({c.kill + rows->text(0).value()});
        // Starts as true so the loop runs. `read` counts rows, the first included, until next()
        // returns false or an error.
        std::expected<bool, Error> more = true;
        int read = 1;
        while (more && *more) {
            more = rows->next();
            ++read;
        }
        // A false value here would mean the cut-off stream had passed for a finished one.
        ASSERT_FALSE(more.has_value()) << "the result ended as if complete after " << read;
        EXPECT_TRUE(c.texts.count(more.error().message)) << more.error().message;
        // Fewer rows than the table holds shows the stream was cut, not drained.
        EXPECT_LT(read, 1000000);
    }
}

TEST_F(DatabaseTest, StoredResultIsReadWholeWhenTheStatementRuns) {
    Database database(adminLogin("tg_handle"));
    // Delivery::Stored makes the statement fetch all rows before query returns, unlike the
    // streamed results above.
    auto rows = database.query("SELECT CONNECTION_ID(), seq FROM seq_1_to_20000 WHERE seq > ?",
                               {std::int64_t{0}}, Delivery::Stored);
    ASSERT_TRUE(rows.has_value()) << rows.error().message;
    ASSERT_TRUE(rows->next().value());
    // The server has sent everything: killing the statement now changes nothing.
    adminExecute({"KILL QUERY " + rows->text(0).value()});
    int read = 1;
    while (rows->next().value()) ++read;
    EXPECT_EQ(read, 20000);
    // A long statement is named by its start.
    EXPECT_EQ(rows->integer(1).error().message,
              "no column 2 of \"SELECT CONNECTION_ID(), seq FROM seq_1_to_20000 WHERE seq > "
              "...\" in this row");
}

// A server of its own, killed while a statement runs.
// Tests with a server of their own take seconds to start it: their suites are Slow*, which
// CTest labels slow.
TEST(SlowDatabaseServerKilled, StatementRunningWhenTheServerDiesFailsAsInvalidConnection) {
    // The server is killed by this test, so it gets a private one instead of the shared sandbox.
    const testing::PrivateServer server("killed-server");
    ASSERT_TRUE(server.started);
    Database database(Login{.user = server.user,
                            .password = server.password,
                            .host = "127.0.0.1:" + std::to_string(server.port)});
    ASSERT_TRUE(database.query("SELECT 1").has_value());
    // The kill comes 500 ms in, while SLEEP(20) is still running. join() comes before the checks
    // so the thread never outlives `server`.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(server.pid, SIGKILL);
    });
    const auto outcome = database.execute("SELECT SLEEP(20)");
    killer.join();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().message, "invalid connection");
}

// A server of its own, where no login may connect from 127.0.0.1: it refuses the host in
// place of its greeting, and sends no SQLSTATE then.
TEST(SlowDatabaseHostRefused, ErrorWithoutSqlStateIsShownWithoutOne) {
    const testing::PrivateServer server("refused-host");
    ASSERT_TRUE(server.started);
    // No login of the server may name 127.0.0.1 any more, the one that takes TLS only included.
    ASSERT_TRUE(server.rootSql("RENAME USER '" + server.user + "'@'127.0.0.1' TO '" + server.user +
                               "'@'192.0.2.1'; DROP USER 'sandbox_tls'@'127.0.0.1'"));
    Database database(Login{.user = server.user,
                            .password = server.password,
                            .host = "127.0.0.1:" + std::to_string(server.port)});
    // Without a SQLSTATE from the server, the message leaves out the parentheses.
    EXPECT_EQ(database.query("SELECT 1").error().message,
              "Error 1130: Host '127.0.0.1' is not allowed to connect to this MariaDB server");
}

}  // namespace
}  // namespace tablegrowth
