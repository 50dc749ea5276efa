#pragma once

// What the census's end-to-end tests share: the real binary in a scratch folder with its
// app.yml, against the sandbox server, and the records it left.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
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

namespace fs = std::filesystem;
using testing::adminExecute;
using testing::adminLogin;
using testing::kStamp;
using testing::ProgramRun;
using testing::RunOptions;
using testing::runProgram;
using testing::sandbox;
using testing::writeAppYml;

// A record of datastat as the census stored it (its schema aside).
struct StoredRecord {
    std::string name{};
    std::string comment{};
    std::int64_t count = 0;
    std::int64_t growth = 0;
    std::int64_t day = 0;  ///< `_intday`: 90105 for the key "090105"

    bool operator==(const StoredRecord&) const = default;
};

inline void PrintTo(const StoredRecord& record, std::ostream* out) {
    *out << "{" << record.name << " | " << record.comment << " | " << record.count << " | "
         << record.growth << " | " << record.day << "}";
}

// Whether `records` hold `record`; when not, the failure lists them.
inline ::testing::AssertionResult holds(const std::vector<StoredRecord>& records,
                                        const StoredRecord& record) {
    if (std::find(records.begin(), records.end(), record) != records.end())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult missing = ::testing::AssertionFailure();
    missing << ::testing::PrintToString(record) << " is not among";
    for (const StoredRecord& stored : records)
        missing << "\n  " << ::testing::PrintToString(stored);
    return missing;
}

// One schema of its own per test, and a scratch folder with an app.yml for it.
class CensusTest : public testing::SchemaTest {
protected:
    CensusTest() : SchemaTest("tg_") {}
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
            if (secret.empty()) continue;
            EXPECT_EQ(result.out.find(secret), std::string::npos) << "password on standard output";
            EXPECT_EQ(result.err.find(secret), std::string::npos) << "password on standard error";
        }
        return result;
    }

    // A run at noon of `day` ("2024-02-29").
    ProgramRun runOn(const std::string& day) { return run({.fakeTime = noonOf(day)}); }

    static std::string noonOf(const std::string& day) { return day + " 12:00:00"; }

    // Runs the program with descriptor `fd` (1 or 2) the writing end of a pipe whose reader has
    // gone; the other stream goes to its file. Returns the exit status, 128 + N for signal N.
    ProgramRun runIntoDeadPipe(int fd) {
        int ends[2];
        if (::pipe(ends) != 0) return {};
        ::close(ends[0]);
        const std::string folder = folder_.string();
        const pid_t child = ::fork();
        if (child == 0) {
            // As a shell would start it: an ignored SIGPIPE would be inherited.
            std::signal(SIGPIPE, SIG_DFL);
            if (::chdir(folder.c_str()) != 0) ::_exit(127);
            const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::dup2(ends[1], fd);
            ::execl(TABLEGROWTH_BINARY, TABLEGROWTH_BINARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        int raw = 0;
        ::waitpid(child, &raw, 0);
        ProgramRun result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        result.out = testing::fileText(folder_ / "stdout.txt");
        result.err = testing::fileText(folder_ / "stderr.txt");
        return result;
    }

    // The records in the order they were stored; each must be of the test's schema.
    std::vector<StoredRecord> records() {
        std::vector<StoredRecord> found;
        Database admin(adminLogin(schema_));
        auto rows = admin.query(
            "SELECT _catalog, _name, _comment, _count, _inccount, _intday FROM datastat ORDER BY "
            "_id");
        EXPECT_TRUE(rows.has_value()) << (rows ? "" : rows.error().message);
        if (!rows) return found;
        while (rows->next().value_or(false)) {
            EXPECT_EQ(*rows->text(0), schema_);
            found.push_back({.name = *rows->text(1),
                             .comment = *rows->text(2),
                             .count = *rows->integer(3),
                             .growth = *rows->integer(4),
                             .day = *rows->integer(5)});
        }
        return found;
    }

    // The count of the last record for `name` filed under `day` (the number _intday holds),
    // as text; empty when there is none.
    std::string lastCount(const std::string& name, std::int64_t day) {
        std::string count;
        for (const StoredRecord& record : records()) {
            if (record.name == name && record.day == day) count = std::to_string(record.count);
        }
        return count;
    }

    // A run that failed: exit status 1, standard output exactly `out`, and standard error one
    // stamped entry matching the pattern `log` (which may hold further stamped entries).
    static void expectFailure(const ProgramRun& result, const std::string& log,
                              const std::string& out = "") {
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(std::regex_match(result.err, std::regex(kStamp + log + "\n"))) << result.err;
        EXPECT_EQ(result.out, out);
    }
};

// Nothing listens on port 3306 on the test machines; where something does, the texts of the
// tests that reach for it cannot show which port was reached.
inline bool somethingListensOn3306() {
    return probeConnection("127.0.0.1", 3306, "127.0.0.1:3306").has_value();
}

}  // namespace tablegrowth
