// tablegrowth-report: shows which tables of the schema in app.yml grow, from the records the
// census keeps in `datastat`: a terminal report, a web page, CSV and a file for the node
// exporter's textfile collector. Reads app.yml like the census does and only reads from the
// server. Exit status 0 after a report, 1 after a database failure or output that could not
// be written, 2 for bad arguments, 3 when --max-age was given and the census is later; with
// --check, a check's 0 to 3 whatever happened.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "configuration/config.h"
#include "console/log.h"
#include "console/output.h"
#include "console/program_arguments.h"
#include "console/standard_streams.h"
#include "main/login_from_settings.h"
#include "mysql/database.h"
#include "report/forms/check_report.h"
#include "report/run/report_run.h"

namespace {

using namespace tablegrowth;

constexpr int kBadArguments = 2;

// Numbers are read as decimal ("030" is 30, never octal); anything else is not a number.
const CLI::Validator kDecimal(
    [](std::string& text) -> std::string {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return "not a number: " + text;
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        return "";
    },
    "", "decimal");

const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; }, "",
    "not empty");

}  // namespace

int main(int argc, char** argv) {
    guardStandardStreams();
    ReportOptions options;
    CLI::App app{
        "Shows which tables grow, from the records tablegrowth keeps in datastat. "
        "Reads app.yml in the working directory.",
        "tablegrowth-report"};
    app.set_version_flag("-V,--version", std::string("tablegrowth-report ") + TABLEGROWTH_VERSION);
    app.add_option("--days", options.days, "days of history to show, today's included")
        ->transform(kDecimal)
        ->check(CLI::Range(1, 36500))
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--top", options.top, "tables to show, those of biggest change first")
        ->transform(kDecimal)
        ->check(CLI::Range(1, 1000000))
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--table", options.table, "one table day by day instead (with --csv: its CSV)")
        ->check(kNotEmpty)
        ->type_name("NAME");
    app.add_option("--html", options.htmlFile,
                   "also write a self-contained web page to FILE (- for standard output)")
        ->check(kNotEmpty)
        ->type_name("FILE");
    app.add_flag("--csv", options.csv, "one CSV line per table and day instead (RFC 4180)");
    app.add_flag("--json", options.json,
                 "one JSON document instead: the window, the totals and each table")
        ->excludes(app.get_option("--csv"))
        ->excludes(app.get_option("--table"));
    app.add_option("--prometheus", options.prometheusFile,
                   "also write the figures for the node exporter's textfile collector to FILE "
                   "(- for standard output)")
        ->check(kNotEmpty)
        ->type_name("FILE");
    app.add_option("--max-age", options.maxAgeHours,
                   "a census older than HOURS is late (default 36); asked for, a late census "
                   "also makes the exit status 3")
        ->transform(kDecimal)
        ->check(CLI::Range(1, 876000))
        ->type_name("HOURS");
    app.add_option("--prometheus-top", options.prometheusTop,
                   "in the metrics, per-table series for the N tables of biggest change alone "
                   "(the schema's series stay whole)")
        ->transform(kDecimal)
        ->check(CLI::Range(1, 1000000))
        ->type_name("N");
    app.add_option("--server", options.serverName,
                   "the server's name in the metrics' server label (default: the address "
                   "connected to)")
        ->check(kNotEmpty)
        ->type_name("NAME");
    CLI::Option* check =
        app.add_flag("--check", options.check,
                     "one status line and performance data for Icinga, Nagios and their kin, "
                     "exit status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (a census older than "
                     "--max-age is CRITICAL)");
    check->excludes(app.get_option("--csv"))
        ->excludes(app.get_option("--table"))
        ->excludes(app.get_option("--json"));
    for (auto [name, limit, help] :
         {std::tuple{"--growth-warning", &options.growthWarning,
                     "with --check: WARNING when a table grew by more than PERCENT at its last "
                     "census"},
          std::tuple{"--growth-critical", &options.growthCritical,
                     "with --check: CRITICAL when a table grew by more than PERCENT"},
          std::tuple{"--loss-warning", &options.lossWarning,
                     "with --check: WARNING when a table lost more than PERCENT of its rows"},
          std::tuple{"--loss-critical", &options.lossCritical,
                     "with --check: CRITICAL when a table lost more than PERCENT"}}) {
        app.add_option(name, *limit, help)
            ->check(CLI::PositiveNumber)
            ->needs(check)
            ->type_name("PERCENT");
    }
    app.add_option("--config", options.configFile, "the settings file")
        ->check(kNotEmpty)
        ->type_name("FILE")
        ->capture_default_str();
    app.get_formatter()->column_width(24);
    std::vector<std::string> arguments = programArguments(argc, argv);
    // Asked of the words themselves: a parse that fails may not have set the flag.
    const bool checking =
        std::find(arguments.begin(), arguments.end(), "--check") != arguments.end();
    try {
        // CLI11 takes a list of arguments last first.
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        writeText(Stream::Out, app.help());
        return 0;
    } catch (const CLI::CallForVersion&) {
        writeText(Stream::Out, std::string("tablegrowth-report ") + TABLEGROWTH_VERSION + "\n");
        return 0;
    } catch (const CLI::ParseError& error) {
        writeText(Stream::Err, std::string("tablegrowth-report: ") + error.what() +
                                   "\nRun with --help to see the options.\n");
        // A check runner takes bad arguments for UNKNOWN, with a line of its own to show.
        if (checking) {
            writeText(Stream::Out, uncheckable(std::string("bad arguments: ") + error.what())
                                       .output);
            return static_cast<int>(CheckStatus::Unknown);
        }
        return kBadArguments;
    }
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
