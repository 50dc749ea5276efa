#pragma once

// What the end-to-end tests of both programs share: a schema and a scratch folder of the
// test's own, its app.yml, and a run of the real binary in that folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "configuration/config.h"
#include "test_text.h"

namespace tablegrowth::testing {

/// What a run of one of the programs left behind.
struct ProgramRun {
    std::string out;
    std::string err;
    int status = -1;  ///< the exit status; -1 when it did not exit
};

/// How a program is started. Build it with designated initialisers.
struct RunOptions {
    std::string arguments{};    ///< as the shell reads them
    std::string fakeTime{};     ///< the local time it sees ("2024-02-29 12:00:00"); empty: now
    std::string environment{};  ///< variables to set ("TZ=UTC")
    std::string redirect{};     ///< redirections of its streams ("<&- >&-")
};

/// Runs `binary` in `folder` through the shell, its standard error into a file there.
ProgramRun runProgram(const std::string& binary, const std::filesystem::path& folder,
                      const RunOptions& options = {});

/// Writes `folder`/app.yml with every setting of `mysql`, each in double quotes (the TLS
/// settings only when set).
void writeAppYml(const std::filesystem::path& folder, const Mysql& mysql);

/// A test with a schema of its own on the sandbox, named `prefix` and the test's name, and a
/// scratch folder; both are made anew before the test and removed after it.
class SchemaTest : public ::testing::Test {
protected:
    explicit SchemaTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    /// The admin login's settings on the schema.
    Mysql settings() const;

    /// Runs each statement with the admin login on the schema, failing the test on the first
    /// error.
    void sql(const std::vector<std::string>& statements);

    /// Runs the census in `folder` (its app.yml written) at the faked local time `moment`
    /// ("2026-12-03 00:30:00"), then gives the records it stored that moment as their `_time`,
    /// as a census on that day would have stored them: the server's clock is not faked, and
    /// would put them after a report faked to the same day.
    ProgramRun censusAt(const std::string& moment, const std::filesystem::path& folder);

    std::string schema_;
    std::filesystem::path folder_;

private:
    std::string prefix_;
};

}  // namespace tablegrowth::testing
