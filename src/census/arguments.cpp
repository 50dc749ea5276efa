/*
 * Turns the command line into one request plus the arguments it ignores, and builds the texts
 * printed around it: the usage text and the log line naming ignored arguments. readArguments
 * settles the request before any settings are read, and ignoredArgumentsMessage takes the list it
 * fills.
 */
#include "census/arguments.h"

#include "common/one_line_text.h"

namespace tablegrowth {

CensusArguments readArguments(const std::vector<std::string_view>& arguments) {
    CensusArguments read;
    for (std::string_view argument : arguments) {
        // A flag counts only while the request is still Run. Once one of -h, --help, -V or
        // --version has decided, later ones fall into ignored: "x --version --help" asks for the
        // version and ignores "x" and "--help".
        if (read.request == CensusRequest::Run && (argument == "-h" || argument == "--help")) {
            read.request = CensusRequest::Usage;
        } else if (read.request == CensusRequest::Run &&
                   (argument == "-V" || argument == "--version")) {
            read.request = CensusRequest::Version;
        } else {
            read.ignored.emplace_back(argument);
        }
    }
    return read;
}

std::string usageText() {
    return "Usage: tablegrowth\n"
           "Counts the rows of every base table of one MySQL or MariaDB schema and records each\n"
           "table's growth since yesterday in the table datastat of that schema. Run it once a "
           "day.\n"
           "\n"
           "It takes no arguments. Its settings are read from app.yml in the working folder:\n"
           "  mysql:\n"
           "    host: db.example.com:3306\n"
           "    user: census\n"
           "    password: \"...\"\n"
           "    database: shop\n"
           "\n"
           "Exit status: 0 after a completed run, 1 after a failure.\n"
           "tablegrowth-report shows which tables grow, from the records in datastat.\n"
           "\n"
           "  -h, --help     show this text and exit\n"
           "  -V, --version  show the version and exit\n";
}

std::string ignoredArgumentsMessage(const std::vector<std::string>& ignored) {
    std::string message = "arguments are ignored:";
    // Appended piece by piece: g++ 12 at -O3 falsely warns of overlapping copies otherwise.
    for (const std::string& argument : ignored) {
        message += ' ';
        message += oneLineText(argument);
    }
    return message;
}

}  // namespace tablegrowth
