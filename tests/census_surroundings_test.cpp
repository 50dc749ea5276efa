// The census end to end: what it takes from its surroundings (arguments, environment, clock,
// terminal) and what it leaves alone.

#include "census_run.h"

namespace tablegrowth {
namespace {

TEST_F(CensusTest, HelpAndVersionAnswerWithoutReadingTheSettingsOrConnecting) {
    sql({"CREATE TABLE items (id INT)"});
    // A configuration that could not even be read would be logged.
    std::ofstream(folder_ / "app.yml") << "mysql: [unreadable\n";
    // Four asks: usage and version, each in its long and short form.
    for (const std::string argument : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(argument);
        const ProgramRun result = run({.arguments = argument});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // 'h' occurs in --help and -h, but not in --version or -V.
        const bool usage = argument.find('h') != std::string::npos;
        EXPECT_TRUE(result.out.starts_with(usage ? "Usage: tablegrowth\n" : "tablegrowth 1."))
            << result.out;
    }
    Database admin(adminLogin(schema_));
    auto tables = admin.query("SHOW TABLES LIKE 'datastat'");
    ASSERT_TRUE(tables.has_value()) << tables.error().message;
    // value_or(true) turns a failed read into a found row, so a failed read fails the check too.
    EXPECT_FALSE(tables->next().value_or(true)) << "a census ran";
}

TEST_F(CensusTest, OtherArgumentsAreIgnoredAndNamedInTheLog) {
    const ProgramRun result = run({.arguments = "--days 7", .fakeTime = noonOf("2025-03-10")});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(
        std::regex_match(result.err, std::regex(kStamp + "arguments are ignored: --days 7\n")))
        << result.err;
    // Even in a schema with no tables, the run records datastat itself with 0 under 250310.
    EXPECT_NE(result.out.find("250310-datastat : [0] \t:0\n"), std::string::npos) << result.out;
}

TEST_F(CensusTest, PortKeyNeverReachesTheAddress) {
    if (somethingListensOn3306()) GTEST_SKIP() << "a server listens on 127.0.0.1:3306";
    writeAppYml(folder_, Mysql{.Host = "127.0.0.1",
                               .Port = std::to_string(sandbox().port),
                               .User = "u",
                               .Password = "p"});
    // Port holds the sandbox's real port, yet the failure is at 3306: the Port key does not reach
    // the address.
    expectFailure(run(), "connect to 127.0.0.1:3306: Connection refused");
}

TEST_F(CensusTest, DayKeysFollowTheSystemsTimeZoneNotTz) {
    sql({"CREATE TABLE items (id INT)"});
    // Today's date in the system's zone, with TZ removed from date's environment.
    const std::string today = testing::runCommand("env -u TZ date +%y%m%d");
    // Made once: GCC 12 at -O3 takes the text prepended in the loop for an overlapping copy.
    const std::string line = std::string("\n").append(today.substr(0, 6)).append("-items : [0]");
    for (const std::string zone : {"Pacific/Kiritimati", "Etc/GMT+12"}) {
        // Fourteen hours ahead and twelve behind: one of them is on another date than UTC.
        const ProgramRun result = run({.environment = std::string("TZ=").append(zone)});
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find(line), std::string::npos) << zone << ": " << result.out;
    }
}

TEST_F(CensusTest, ClientLibraryVariablesChangeNothing) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1)"});
    const fs::path plugin = TABLEGROWTH_MARKER_PLUGIN;
    const fs::path mark = folder_ / "plugin-was-loaded";
    // Variables the MySQL and MariaDB client libraries can read. LIBMYSQL_PLUGINS names the marker
    // plugin by its file stem, and MARIADB_PLUGIN_DIR gives its folder.
    const std::string environment =
        "MYSQL_PWD=wrong MYSQL_HOST=192.0.2.1 MYSQL_TCP_PORT=1 MYSQL_UNIX_PORT=/nowhere "
        "MARIADB_UNIX_PORT=/nowhere MYSQL_HOME=/nowhere MARIADB_HOME=/nowhere USER=nobody "
        "LIBMYSQL_PLUGINS=" +
        plugin.stem().string() + " MARIADB_PLUGIN_DIR=" + plugin.parent_path().string() +
        " TABLEGROWTH_TEST_MARK=" + mark.string();
    const ProgramRun result = run({.environment = environment});
    EXPECT_EQ(result.status, 0) << result.err;
    // The run connects with app.yml's settings alone and logs nothing.
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("-items : [1] \t:1\n"), std::string::npos) << result.out;
    // TABLEGROWTH_TEST_MARK tells the plugin which file to create, so the file's absence shows the
    // plugin was not loaded.
    EXPECT_FALSE(fs::exists(mark)) << "a plugin named in LIBMYSQL_PLUGINS was loaded";
}

TEST_F(CensusTest, NamesReachATerminalAsTextAndAPipeInOneLine) {
    // The name holds escape sequences, a bell and a right-to-left override character.
    sql({"CREATE TABLE `evil\x1b]52;c;b3duZWQ=\x07\x1b[2J\xe2\x80\xae` (id INT)"});
    // A run the day before, so the 24th's map lists the name with 0.
    ASSERT_EQ(runOn("2024-06-23").status, 0);
    // On a terminal (a pseudo-terminal that `script` gives it) and into a pipe, a day later.
    std::ofstream(folder_ / "run.sh") << "ASAN_OPTIONS=verify_asan_link_order=0 faketime "
                                         "'2024-06-24 12:00:00' "
                                      << TABLEGROWTH_BINARY << "\n";
    const std::string cd = "cd '" + folder_.string() + "' && ";
    // script gives the program a pseudo-terminal and captures what it shows there.
    const std::string shown = testing::runCommand(cd + "script -qec 'sh run.sh' /dev/null");
    const std::string visible = "evil\\x1b]52;c;b3duZWQ=\\x07\\x1b[2J\\u202e";
    EXPECT_NE(shown.find("map[datastat:1 " + visible + ":0]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("240624-" + visible + " : [0]"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    // Into a pipe as stored, but for the controls: nothing rewinds or breaks the line.
    const std::string piped = testing::runCommand(cd + "sh run.sh | cat");
    EXPECT_NE(piped.find("240624-evil\\x1b]52;c;b3duZWQ=\\x07\\x1b[2J\xe2\x80\xae : [0]"),
              std::string::npos)
        << piped;
    EXPECT_EQ(piped.find('\x1b'), std::string::npos) << piped;
}

TEST_F(CensusTest, ANameWithALineBreakForgesNoLineOfTheOutputOrTheLog) {
    // The login may add to datastat and only insert into the second table: it is listed, and
    // its count fails with a server message that quotes its name.
    const std::string forged = "evil\n2024/06/24 12:00:01 all tables counted|x";
    sql({"CREATE TABLE `" + forged + "` (id INT)", "CREATE TABLE `plain\rname` (id INT)"});
    ASSERT_EQ(runOn("2024-06-23").status, 0);
    // The carriage return is kept as it is in the stored record.
    const StoredRecord stored{.name = "plain\rname", .day = 240623};
    EXPECT_TRUE(holds(records(), stored)) << "stored as it is";
    // Grants that let the login list both tables and read and write datastat, but not read the
    // forged table, so its count fails.
    adminExecute({"DROP USER IF EXISTS 'tg_forger'@'%'",
                  "CREATE USER 'tg_forger'@'%' IDENTIFIED BY 'forger-Pass-1'",
                  "GRANT SELECT, INSERT ON `" + schema_ + "`.`datastat` TO 'tg_forger'@'%'",
                  "GRANT SELECT ON `" + schema_ + "`.`plain\rname` TO 'tg_forger'@'%'",
                  "GRANT INSERT ON `" + schema_ + "`.`" + forged + "` TO 'tg_forger'@'%'"});
    writeConfig("tg_forger", "forger-Pass-1");
    // Passing the password makes run check that it appears in neither stream.
    const ProgramRun result = run({.fakeTime = noonOf("2024-06-24")}, "forger-Pass-1");
    // The user is dropped before any check, so a failing check cannot leave it behind.
    adminExecute({"DROP USER 'tg_forger'@'%'"});
    EXPECT_EQ(result.status, 1);
    // The log is one stamped line: the quoted name's line break appears as the two characters \n.
    EXPECT_TRUE(std::regex_match(
        result.err, std::regex(kStamp + "Error 1142 \\(42000\\): SELECT command denied to user "
                                        "'tg_forger'@'[^']+' for table `" +
                               schema_ + "`\\.`evil\\\\n2024/06/24 12:00:01 all tables "
                                         "counted\\|x`\n")))
        << result.err;
    std::istringstream lines(result.out);
    // Every output line starts with "map[" or the day key, so the forged text starts no line of
    // its own.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("map[") || line.starts_with("240624-")) << line;
    EXPECT_NE(result.out.find("map[datastat:2 evil\\n2024/06/24 12:00:01 all tables counted|x:0 "
                              "plain\\rname:0]\n"),
              std::string::npos)
        << result.out;
    // No raw carriage return, so nothing returns the cursor to overwrite a line.
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << result.out;
}

TEST_F(CensusTest, OpenSslConfigurationOfTheEnvironmentIsNotLoaded) {
    sql({"CREATE TABLE items (id INT)"});
    // A configuration that loads a module into every program that initialises OpenSSL.
    const fs::path mark = folder_ / "module-was-loaded";
    // The configuration asks OpenSSL to load the marker plugin as a provider module and activate
    // it.
    std::ofstream(folder_ / "openssl.cnf")
        << "openssl_conf = init\n[init]\nproviders = providers\n[providers]\nmarker = marker\n"
           "[marker]\nmodule = "
        << TABLEGROWTH_MARKER_PLUGIN << "\nactivate = 1\n";
    const ProgramRun result =
        run({.environment = "OPENSSL_CONF=" + (folder_ / "openssl.cnf").string() +
                            " TABLEGROWTH_TEST_MARK=" + mark.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    // The mark file would exist only if OpenSSL had loaded the module.
    EXPECT_FALSE(fs::exists(mark)) << "the module OPENSSL_CONF names was loaded";
}

}  // namespace
}  // namespace tablegrowth
