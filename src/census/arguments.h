#pragma once

// The census's command line. The census takes no arguments: its settings are app.yml's alone.
// What a user types first to learn about a tool is answered without touching the database.

#include <string>
#include <string_view>
#include <vector>

namespace tablegrowth {

/// What the command line asks the census for.
enum class CensusRequest {
    Run,      ///< the daily run
    Usage,    ///< -h or --help: print the usage and stop
    Version,  ///< -V or --version: print the version and stop
};

struct CensusArguments {
    CensusRequest request = CensusRequest::Run;
    /// The arguments that ask for nothing, in the order given. A run goes on without them.
    std::vector<std::string> ignored;
};

/// Reads the arguments after the program's name. The first of -h, --help, -V and --version
/// decides; every other argument is ignored.
CensusArguments readArguments(const std::vector<std::string_view>& arguments);

/// The text -h prints: what the tool does, where its settings come from, its exit status.
std::string usageText();

/// The log line of a run given arguments it ignores: "arguments are ignored: a b".
std::string ignoredArgumentsMessage(const std::vector<std::string>& ignored);

}  // namespace tablegrowth
