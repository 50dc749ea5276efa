// tablegrowth-report: shows which tables of the schema in app.yml grow, from the records the
// census keeps in `datastat`: a terminal report, a web page, CSV and a file for the node
// exporter's textfile collector. Reads app.yml like the census does and only reads from the
// server. Exit status 0 after a report, 1 after a database failure or output that could not
// be written, 2 for bad arguments, 3 when --max-age was given and the census is later; with
// --check, a check's 0 to 3 whatever happened.

#include <string>

#include "configuration/config.h"
#include "console/log.h"
#include "console/output.h"
#include "console/program_arguments.h"
#include "console/standard_streams.h"
#include "main/login_from_settings.h"
#include "mysql/database.h"
#include "report/forms/check_report.h"
#include "report/run/report_arguments.h"
#include "report/run/report_run.h"

int main(int argc, char** argv) {
    using namespace tablegrowth;
    guardStandardStreams();
    const ParsedArguments parsed =
        parseReportArguments(programArguments(argc, argv), TABLEGROWTH_VERSION);
    if (!parsed.options) {
        writeText(Stream::Err, parsed.err);
        writeText(Stream::Out, parsed.out);
        return parsed.status;
    }
    const ReportOptions& options = *parsed.options;
    loadConfigFrom(options.configFile);
    const Mysql settings = config.Mysql;
    Database database(loginFrom(settings));
    const auto run = runReport(database, settings.Database, settings.Host, options);
    if (!run) {
        // A failed report ends the process here, its handle as the failure left it: nothing
        // is closed and no quit is sent; the connections end with the process. A check says
        // why on its status line, UNKNOWN.
        if (options.check) {
            writeText(Stream::Out, uncheckable(run.error().message).output);
            logFatal(run.error().message, static_cast<int>(CheckStatus::Unknown));
        }
        logFatal(run.error().message);
    }
    return *run;
}
