/*
 * Helpers for the end-to-end tests: runProgram starts a binary through the shell inside a folder,
 * returning its standard output and exit status and reading its standard error back from a file.
 * SchemaTest gives each test a freshly made schema and scratch folder in SetUp and removes both in
 * TearDown, so sql, settings and censusAt are meant to be used between the two. A program that
 * reads app.yml needs writeAppYml called on its folder before runProgram. censusAt wraps
 * runProgram with a faked clock and then rewrites the stored rows' times to match.
 */
#include "harness.h"

#include <unistd.h>

#include <fstream>

#include "mysql/database.h"
#include "sandbox.h"

namespace tablegrowth::testing {

namespace fs = std::filesystem;

// The whole command is built as one shell line: the folder is put in single quotes, while
// arguments, environment and redirections are pasted in as written, so they are read by the shell.
ProgramRun runProgram(const std::string& binary, const fs::path& folder,
                      const RunOptions& options) {
    // The sanitizers' check of the link order fails under the clock-faking preload.
    const std::string clock =
        options.fakeTime.empty()
            ? ""
            : "ASAN_OPTIONS=verify_asan_link_order=0 faketime '" + options.fakeTime + "' ";
    ProgramRun run;
    run.out = runCommand("cd '" + folder.string() + "' && " + options.environment + " " + clock +
                             binary + " " + options.arguments + " 2>stderr.txt " + options.redirect,
                         &run.status);
    // Standard error went to stderr.txt in the folder, so it is read back only after the command
    // has finished.
    run.err = fileText(folder / "stderr.txt");
    return run;
}

void writeAppYml(const fs::path& folder, const Mysql& mysql) {
    std::ofstream out(folder / "app.yml");
    out << "mysql:\n  host: \"" << mysql.Host << "\"\n  port: \"" << mysql.Port << "\"\n  user: \""
        << mysql.User << "\"\n  password: \"" << mysql.Password << "\"\n  database: \""
        << mysql.Database << "\"\n";
    if (!mysql.Tls.empty()) out << "  tls: \"" << mysql.Tls << "\"\n";
    if (!mysql.TlsCa.empty()) out << "  tls_ca: \"" << mysql.TlsCa << "\"\n";
}

void SchemaTest::SetUp() {
    // The schema is named by the fixture's prefix followed by the current test's name.
    schema_ = prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id keeps two test builds run at once out of each other's folders.
    folder_ = fs::path(::testing::TempDir()) /
              ("tablegrowth-" + schema_ + "-" + std::to_string(::getpid()));
    // Removing first clears whatever an earlier run with the same process id left in the folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    adminExecute({"DROP DATABASE IF EXISTS `" + schema_ + "`",
                  "CREATE DATABASE `" + schema_ + "` CHARACTER SET utf8mb4"});
}

void SchemaTest::TearDown() {
    adminExecute({"DROP DATABASE IF EXISTS `" + schema_ + "`"});
    fs::remove_all(folder_);
}

Mysql SchemaTest::settings() const {
    return Mysql{.Host = sandbox().host,
                 .Port = "3306",
                 .User = sandbox().user,
                 .Password = sandbox().password,
                 .Database = schema_};
}

void SchemaTest::sql(const std::vector<std::string>& statements) {
    Database admin(adminLogin(schema_));
    for (const auto& statement : statements) {
        auto done = admin.execute(statement);
        ASSERT_TRUE(done.has_value()) << statement << ": " << done.error().message;
    }
}

ProgramRun SchemaTest::censusAt(const std::string& moment, const fs::path& folder) {
    Database admin(adminLogin(schema_));
    std::string before = "0";
    // The largest _id before the run marks which rows this run adds. COALESCE gives 0 for an empty
    // table, and a failed query (for example no datastat table yet) also leaves "0", so every row
    // then counts as new.
    if (auto rows = admin.query("SELECT COALESCE(MAX(_id), 0) FROM datastat")) {
        if (rows->next().value_or(false)) before = rows->text(0).value_or("0");
    }
    const ProgramRun run = runProgram(TABLEGROWTH_BINARY, folder, {.fakeTime = moment});
    const auto pinned =
        admin.execute("UPDATE datastat SET _time = ? WHERE _id > ?", {moment, before});
    // Pinning may only fail when the run itself failed, for instance when it never created the
    // table.
    EXPECT_TRUE(pinned.has_value() || run.status != 0) << pinned.error().message;
    return run;
}

}  // namespace tablegrowth::testing
