/*
 * Checks how readArguments picks a request and keeps the rest in order, and the wording of the
 * ignored-arguments line.
 */
#include "census/arguments.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(Arguments, HelpAndVersionAreAnsweredAndEverythingElseIsIgnored) {
    // Each case gives the arguments, the expected request and the expected ignored list. Near
    // misses such as -help, -v and help must stay ignored rather than ask for anything.
    const struct {
        std::vector<std::string_view> arguments;
        CensusRequest request;
        std::vector<std::string> ignored;
    } cases[] = {
        {{}, CensusRequest::Run, {}},
        {{"-h"}, CensusRequest::Usage, {}},
        {{"--help"}, CensusRequest::Usage, {}},
        {{"-V"}, CensusRequest::Version, {}},
        {{"--version"}, CensusRequest::Version, {}},
        {{"--verbose", "shop"}, CensusRequest::Run, {"--verbose", "shop"}},
        {{"x", "--version", "--help"}, CensusRequest::Version, {"x", "--help"}},
        {{"-help", "-v", "help"}, CensusRequest::Run, {"-help", "-v", "help"}},
    };
    for (const auto& c : cases) {
        const CensusArguments read = readArguments(c.arguments);
        // The arguments are printed with each failure so the failing case can be told apart.
        EXPECT_EQ(read.request, c.request) << testing::PrintToString(c.arguments);
        EXPECT_EQ(read.ignored, c.ignored) << testing::PrintToString(c.arguments);
    }
}

TEST(Arguments, IgnoredArgumentsAreNamedInOneLine) {
    EXPECT_EQ(ignoredArgumentsMessage({"--days", "7"}), "arguments are ignored: --days 7");
}

}  // namespace
}  // namespace tablegrowth
