// tablegrowth: counts the rows of every base table of one MySQL schema and records each
// table's daily growth in the table `datastat` of that schema. Reads app.yml from the
// working directory; takes no arguments but -h/--help and -V/--version, which print and stop
// without reading app.yml or connecting. Exit status 0 after a completed run, 1 after a
// database failure or when its output could not be written.

#include <string>
#include <string_view>
#include <vector>

#include "census/arguments.h"
#include "census/census.h"
#include "census/census_settings.h"
#include "configuration/config.h"
#include "console/log.h"
#include "console/output.h"
#include "console/program_arguments.h"
#include "console/standard_streams.h"
#include "main/login_from_settings.h"
#include "mysql/database.h"

int main(int argc, char** argv) {
    using namespace tablegrowth;
    guardStandardStreams();
    const std::vector<std::string> given = programArguments(argc, argv);
    const CensusArguments arguments =
        readArguments(std::vector<std::string_view>(given.begin(), given.end()));
    if (arguments.request != CensusRequest::Run) {
        writeText(Stream::Out, arguments.request == CensusRequest::Usage
                                   ? usageText()
                                   : "tablegrowth " TABLEGROWTH_VERSION "\n");
        if (auto lost = writeFailure()) logFatal(lost->message);
        return 0;
    }
    if (!arguments.ignored.empty()) logLine(ignoredArgumentsMessage(arguments.ignored));
    loadConfig();
    const Mysql settings = config.Mysql;
    const auto gentle = censusSettingsFrom(config.Census);
    if (!gentle) logFatal(gentle.error().message);
    Login login = loginFrom(settings);
    login.lockWaitTimeoutSeconds = gentle->lockWaitSeconds;
    Database database(login);
    if (auto run = recordGrowth(database, settings.Database, *gentle); !run) {
        // A failed run ends the process here, its handle as the failure left it: nothing is
        // closed and no quit is sent, the connections end with the process, and what was
        // printed and recorded before stays.
        logFatal(run.error().message);
    }
    return 0;
}
