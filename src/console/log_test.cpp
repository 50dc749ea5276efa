/*
 * Tests the log writer at three levels. formatLogEntry is checked with fixed moments, since it is
 * pure formatting. logLine is checked through captured standard error, where only the stamp's
 * shape can be known. logFatal runs in a death test, because it ends its process. One more test
 * puts a pseudo-terminal behind standard error so that logLine takes its terminal branch.
 */
#include "console/log.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <string>

namespace tablegrowth {
namespace {

// The cases show %04d padding year 987 to "0987", and an empty message still getting the stamp's
// trailing space and a line end.
TEST(LogEntry, FormatsDateTimeAndLineEnd) {
    const struct {
        LocalDateTime at;
        std::string message;
        std::string entry;
    } cases[] = {
        {{2024, 6, 24, 9, 5, 3}, "hello", "2024/06/24 09:05:03 hello\n"},
        {{2009, 1, 5, 0, 0, 0},
         "ends with a line end\n",
         "2009/01/05 00:00:00 ends with a line end\n"},
        {{2024, 12, 31, 23, 59, 59}, "first\nsecond", "2024/12/31 23:59:59 first\nsecond\n"},
        {{2024, 12, 31, 23, 59, 59}, "first\nsecond\n", "2024/12/31 23:59:59 first\nsecond\n"},
        {{2024, 2, 29, 13, 7, 0}, "", "2024/02/29 13:07:00 \n"},
        {{987, 3, 4, 5, 6, 7}, "错误读取文件: x", "0987/03/04 05:06:07 错误读取文件: x\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLogEntry(c.at, c.message), c.entry) << "message: " << c.message;
    }
}

// The stamp changes with the clock, so only the length and fixed places are checked: offset 4 is
// the slash after the year, 10 the space after the date, and 19 onward the message.
TEST(LogEntry, LogLineWritesOneStampedEntryToStandardError) {
    testing::internal::CaptureStderr();
    logLine("a\nb");
    const std::string written = testing::internal::GetCapturedStderr();
    ASSERT_EQ(written.size(), std::string("YYYY/MM/DD HH:MM:SS a\nb\n").size()) << written;
    EXPECT_EQ(written.substr(4, 1), "/");
    EXPECT_EQ(written.substr(10, 1), " ");
    EXPECT_EQ(written.substr(19), " a\nb\n");
}

// The regex anchors the whole output, so exactly one entry and one line end are allowed; the
// default status is 1.
TEST(LogEntryDeathTest, FatalWritesTheEntryAndExitsWithStatusOne) {
    EXPECT_EXIT(
        logFatal("Error 1045 (28000): denied"), testing::ExitedWithCode(1),
        "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Error 1045 \\(28000\\): denied\n$");
}

TEST(LogLine, OnATerminalWhatWouldActIsShownAsTextLineByLine) {
    int terminal = -1;
    int device = -1;
    // openpty gives a master end, read back here, and a device end, which becomes standard error
    // so that isInteractive answers true.
    ASSERT_EQ(::openpty(&terminal, &device, nullptr, nullptr, nullptr), 0);
    // Standard error is saved so it can be put back before the assertions report anything.
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(device, STDERR_FILENO);
    logLine("Error 1146 (42S02): Table 'shop.evil\x1b[2J' doesn't exist\nsecond\tline");
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ::close(device);
    std::string shown(4096, '\0');
    const ssize_t length = ::read(terminal, shown.data(), shown.size());
    ::close(terminal);
    // A failed read leaves an empty string, so the find below fails and prints what was shown.
    shown.resize(length < 0 ? 0 : static_cast<size_t>(length));
    // The terminal's own line discipline turns each line end into "\r\n".
    EXPECT_NE(shown.find(" Error 1146 (42S02): Table 'shop.evil\\x1b[2J' doesn't exist\r\n"
                         "second\\tline\r\n"),
              std::string::npos)
        << shown;
}

}  // namespace
}  // namespace tablegrowth
