/*
 * Exercises writeFileWhole against a real folder. The tests cover replacing a regular file, the
 * error text of each failing step, planted and followed links, permissions, devices and FIFOs, and
 * a dozen writers racing on one target. Each test gets its own folder, and entries() shows whether
 * anything was left beside the target.
 */
#include "report/file_writer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace tablegrowth {
namespace {

namespace fs = std::filesystem;

class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so tests and parallel test
        // processes never share a folder; removing it first clears whatever an interrupted run
        // left behind.
        folder_ = fs::path(::testing::TempDir()) /
                  ("tablegrowth-writer-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string contentOf(const fs::path& path) {
        // The file is read as binary so the bytes compare exactly, with no line-end translation.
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
        // The names are sorted so the list compares equal to an expected vector whatever order the
        // directory yields.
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
    // The error names the path as given, not the temporary file, followed by the system's message.
    EXPECT_EQ(written.error().message, "write " + nowhere.string() + ": No such file or directory");

    // The target is a folder.
    fs::create_directories(target / "inside");
    written = writeFileWhole(target.string(), "page");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, "write " + target.string() + ": Is a directory");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"}) << "no temporary file stays";
    fs::remove_all(target);

    // The writing fails: the file may not grow beyond 4 bytes (as on a full disk).
    std::ofstream(target) << "old";
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of ending the
    // test process.
    auto* const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Four bytes leave room for the three-byte old file but not for the new text, so the failure
    // comes while the temporary file is written.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    written = writeFileWhole(target.string(), std::string(100000, 'x'));
    // The limit and the handler are restored before any assertion, because a failed ASSERT returns
    // from the test and would otherwise leave them set for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, "write " + target.string() + ": File too large");
    // The target keeps its old content because the failed text never reached it.
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"}) << "no temporary file stays";
}

TEST_F(FileWriterTest, NothingPlantedInTheFolderRedirectsTheWrite) {
    // A link at the name a fixed temporary file would have had, pointing at a file of value.
    const fs::path victim = folder_ / "app.yml";
    std::ofstream(victim) << "mysql:\n";
    // A writer that opened the fixed name report.html.tmp would write through this link into
    // app.yml, and the test expects app.yml unchanged.
    fs::create_symlink(victim, folder_ / "report.html.tmp");
    const fs::path target = folder_ / "report.html";
    ASSERT_TRUE(writeFileWhole(target.string(), "page").has_value());
    EXPECT_EQ(contentOf(victim), "mysql:\n");
    EXPECT_EQ(contentOf(target), "page");
}

TEST_F(FileWriterTest, KeepsTheReplacedFilesPermissions) {
    const fs::path target = folder_ / "tablegrowth.prom";
    std::ofstream(target) << "old";
    // The permissions are 0640, and they must be the same after the file is replaced.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileWhole(target.string(), "new").has_value());
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileWriterTest, ALinkIsFollowedAndStays) {
    const fs::path real = folder_ / "real.html";
    std::ofstream(real) << "old";
    const fs::path link = folder_ / "report.html";
    // The link is relative, so it resolves against its own folder, not the working directory.
    fs::create_symlink("real.html", link);
    ASSERT_TRUE(writeFileWhole(link.string(), "new").has_value());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(real), "new");
    // A dangling link makes the file it names.
    fs::create_symlink("later.html", folder_ / "dangling.html");
    ASSERT_TRUE(writeFileWhole((folder_ / "dangling.html").string(), "made").has_value());
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.html"));
    // The new file appears at the name the dangling link holds, and the link itself remains.
    EXPECT_EQ(contentOf(folder_ / "later.html"), "made");
}

TEST_F(FileWriterTest, DevicesAndFifosAreWrittenAsTheyAre) {
    // A device is written, never replaced by a regular file.
    ASSERT_TRUE(writeFileWhole("/dev/null", "page").has_value());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // /dev/full refuses every write with ENOSPC, which shows that the device is written directly
    // and its error passed on.
    auto full = writeFileWhole("/dev/full", "page");
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error().message, "write /dev/full: No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    // A FIFO: its reader gets the text, and it stays a FIFO.
    const fs::path fifo = folder_ / "metrics.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing waits for a reader, so the reader runs on another thread; without
    // it the write would wait forever.
    std::thread reader([&] { received = contentOf(fifo); });
    const auto written = writeFileWhole(fifo.string(), "through the pipe");
    reader.join();
    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(FileWriterTest, WritersAtOnceEachReplaceTheFileWhole) {
    const fs::path target = folder_ / "report.html";
    std::vector<std::thread> writers;
    std::vector<std::string> failures(12);
    for (size_t i = 0; i < failures.size(); ++i) {
        writers.emplace_back([&, i] {
            // Each writer's text is a single letter of its own, 'a' to 'l', so a mix of two texts
            // in the result would show.
            auto written = writeFileWhole(target.string(), std::string(200000, char('a' + i)));
            if (!written) failures[i] = written.error().message;
        });
    }
    for (auto& writer : writers) writer.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    const std::string content = contentOf(target);
    ASSERT_EQ(content.size(), 200000u);
    // Content made of one repeated character shows that a single writer's text replaced the file
    // whole.
    EXPECT_EQ(content, std::string(200000, content[0])) << "one writer's text, whole";
    // Only the target remains: no writer's temporary file is left, whether that writer won or lost
    // the race.
    EXPECT_EQ(entries(), std::vector<std::string>{"report.html"});
}

}  // namespace
}  // namespace tablegrowth
