/*
 * Tests loadConfig by writing app.yml into a fresh temporary working directory, then checking both
 * what it logs to standard error and what it leaves in the global config record. SetUp enters the
 * directory and clears config, TearDown restores the previous directory and clears config again,
 * and load captures standard error around a single loadConfig call.
 */
#include "configuration/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "test_text.h"

namespace tablegrowth {
namespace {

namespace fs = std::filesystem;

// Runs loadConfig in a fresh working directory holding `content` as app.yml (no file when
// `content` is null) and returns what it wrote to standard error.
class LoadConfig : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        // The gtest random seed and the test name go into the path, so each test gets a directory
        // of its own.
        directory_ = fs::temp_directory_path() /
                     ("tablegrowth-config-" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        fs::current_path(directory_);
        // config is global and outlives each test; resetting it keeps one test's decoded values
        // out of the next.
        config = Config{};
    }
    void TearDown() override {
        // The previous directory is restored before the temporary one is removed, so later tests
        // never run inside a deleted directory.
        fs::current_path(previous_);
        fs::remove_all(directory_);
        config = Config{};
    }

    std::string load(const char* content) {
        // Binary mode writes the text byte for byte, so its "\n" line endings are the same on
        // every platform.
        if (content) std::ofstream("app.yml", std::ios::binary) << content;
        ::testing::internal::CaptureStderr();
        loadConfig();
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path previous_, directory_;
};

using tablegrowth::testing::kStamp;

TEST_F(LoadConfig, MissingFileLogsOneEntryAndLeavesTheRecordEmpty) {
    const std::string log = load(nullptr);
    EXPECT_TRUE(std::regex_match(
        log, std::regex(kStamp + "错误读取文件: open app.yml: No such file or directory\n")))
        << log;
    EXPECT_EQ(config.Mysql.Host + config.Mysql.Port + config.Mysql.User + config.Mysql.Password +
                  config.Mysql.Database,
              "");
}

TEST_F(LoadConfig, EveryReadFailureIsNamedAsOpeningTheFile) {
    // A folder opens fine and fails at the first read.
    fs::create_directory("app.yml");
    const std::string log = load(nullptr);
    EXPECT_TRUE(
        std::regex_match(log, std::regex(kStamp + "错误读取文件: open app.yml: Is a directory\n")))
        << log;
}

TEST_F(LoadConfig, EmptyFileLogsNothing) {
    EXPECT_EQ(load(""), "");
    EXPECT_EQ(config.Mysql.User, "");
}

TEST_F(LoadConfig, FileIsDecodedIntoTheRecord) {
    EXPECT_EQ(load("mysql:\n  host: db:3307\n  user: u\n  password: p\n  database: shop\n"), "");
    EXPECT_EQ(config.Mysql.Host, "db:3307");
    EXPECT_EQ(config.Mysql.Database, "shop");
}

TEST_F(LoadConfig, DecodingFailureOfSeveralLinesIsOneEntry) {
    // host and port fail to decode as strings while user still decodes, so decoding goes on past a
    // failed field and both failures share one log entry.
    const std::string log = load("mysql:\n  host: [a]\n  port: {}\n  user: u\n");
    EXPECT_TRUE(std::regex_match(
        log, std::regex(kStamp + "无法解析YAML: yaml: unmarshal errors:\n"
                                 "  line 2: cannot unmarshal !!seq into string\n"
                                 "  line 3: cannot unmarshal !!map into string\n")))
        << log;
    EXPECT_EQ(config.Mysql.User, "u");
    EXPECT_EQ(config.Mysql.Host, "");
}

TEST_F(LoadConfig, SyntaxErrorInTheLastLineLeavesTheRecordEmpty) {
    // The unclosed quote runs to the end of the input and makes a syntax error; no field is set,
    // not even host and user, which come before it.
    const std::string log = load("mysql:\n  host: h\n  user: u\n  password: \"p\n");
    EXPECT_TRUE(std::regex_match(log, std::regex(kStamp + "无法解析YAML: yaml: line [0-9]+: .*\n")))
        << log;
    EXPECT_EQ(config.Mysql.Host + config.Mysql.User + config.Mysql.Password, "");
}

}  // namespace
}  // namespace tablegrowth
