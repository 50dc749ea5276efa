/*
 * Tests parseReportArguments through a helper that splits a command line on whitespace and passes
 * version 1.2.3. It covers the defaults, decimal reading, repeatable --exclude, and help and
 * version text. It also covers how bad arguments map to an exit status and to the text on out and
 * err.
 */
#include "report/run/report_arguments.h"

#include <gtest/gtest.h>

#include <sstream>

#include "report/forms/check_report.h"

namespace tablegrowth {
namespace {

// Because the line is split on whitespace, no case can hold a word containing spaces; an empty
// line gives no arguments at all.
ParsedArguments parsed(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream split(line);
    for (std::string word; split >> word;) words.push_back(word);
    return parseReportArguments(words, "1.2.3");
}

TEST(ReportArguments, NumbersAreDecimalAndTheDefaultsThoseOfAPlainReport) {
    const ParsedArguments plain = parsed("");
    ASSERT_TRUE(plain.options.has_value());
    EXPECT_EQ(plain.options->days, 30);
    EXPECT_EQ(plain.options->top, 20);
    EXPECT_FALSE(plain.options->maxAgeHours.has_value());
    // "030" must come back as 30; a reading that honoured a leading zero would take it as octal
    // 24.
    const ParsedArguments given = parsed("--days 030 --max-age 48 --check --growth-warning 2.5");
    ASSERT_TRUE(given.options.has_value()) << given.err;
    EXPECT_EQ(given.options->days, 30) << "never octal";
    EXPECT_EQ(given.options->maxAgeHours, 48);
    EXPECT_EQ(given.options->growthWarning, 2.5);
    const ParsedArguments excluded = parsed("--exclude sess* --exclude cache_? --days 3");
    ASSERT_TRUE(excluded.options.has_value()) << excluded.err;
    EXPECT_EQ(excluded.options->exclude, (std::vector<std::string>{"sess*", "cache_?"}));
    EXPECT_EQ(excluded.options->days, 3);
    EXPECT_EQ(parsed("--version").out, "tablegrowth-report 1.2.3\n");
    EXPECT_NE(parsed("--help").out.find("--prometheus-top"), std::string::npos);
}

TEST(ReportArguments, BadOnesAreStatusTwoOrForACheckUnknownWithALineToShow) {
    // Each case gives the expected status and how out must start. It is empty for a plain
    // bad-argument error and the UNKNOWN prefix when --check was among the words.
    const struct {
        const char* line;
        int status;
        const char* out;  // its start
    } cases[] = {
        {"--days 0x10", kBadArguments, ""},
        {"--json --csv", kBadArguments, ""},
        {"--growth-warning 5", kBadArguments, ""},  // a check's limit without --check
        {"--check --growth-warning lots", static_cast<int>(CheckStatus::Unknown),
         "TABLEGROWTH UNKNOWN - bad arguments: "},
        {"--check --csv", static_cast<int>(CheckStatus::Unknown),
         "TABLEGROWTH UNKNOWN - bad arguments: "},
    };
    // Every failure, UNKNOWN or not, must leave options empty and frame err the same way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedArguments bad = parsed(c.line);
        EXPECT_FALSE(bad.options.has_value());
        EXPECT_EQ(bad.status, c.status);
        EXPECT_TRUE(bad.err.starts_with("tablegrowth-report: ")) << bad.err;
        EXPECT_TRUE(bad.err.ends_with("\nRun with --help to see the options.\n")) << bad.err;
        EXPECT_TRUE(bad.out.starts_with(c.out)) << bad.out;
        // An UNKNOWN answer must be exactly one line, ending in its only line feed; otherwise out
        // must stay empty.
        if (*c.out) EXPECT_EQ(bad.out.find('\n'), bad.out.size() - 1) << "one line";
        else EXPECT_EQ(bad.out, "");
    }
}

}  // namespace
}  // namespace tablegrowth
