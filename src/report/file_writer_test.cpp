#include "report/file_writer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tablegrowth {
namespace {

namespace fs = std::filesystem;

class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("tablegrowth-writer-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string contentOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The folder's entries by name, to see that nothing was left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(FileWriterTest, ReplacesTheFileWholeAndLeavesNothingBehind) {
    const fs::path target = folder_ / "report.html";
    std::ofstream(target) << "old page";
    ASSERT_TRUE(writeFileWhole(target.string(), "new page").has_value());
    EXPECT_EQ(contentOf(target), "new page");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"});
}

TEST_F(FileWriterTest, EachFailingStepIsNamedAndTheTargetIsKept) {
    const fs::path target = folder_ / "report.html";

    // The temporary file cannot be made: its folder does not exist.
    const fs::path nowhere = folder_ / "missing" / "report.html";
    auto written = writeFileWhole(nowhere.string(), "page");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message,
              "write " + nowhere.string() + ".tmp: No such file or directory");

    // The rename fails: the target is a folder that holds something.
    fs::create_directories(target / "inside");
    written = writeFileWhole(target.string(), "page");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message,
              "rename " + target.string() + ".tmp to " + target.string() + ": Is a directory");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"}) << "the temporary file is gone";
    fs::remove_all(target);

    // The writing fails: the file may not grow beyond 4 bytes (as on a full disk).
    std::ofstream(target) << "old";
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto* const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    written = writeFileWhole(target.string(), std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, "write " + target.string() + ".tmp: File too large");
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"}) << "the temporary file is gone";
}

}  // namespace
}  // namespace tablegrowth
