// tablegrowth-report: shows which tables of the schema in app.yml grow, from the records the
// census keeps in `datastat`: a terminal report, a web page, CSV and a file for the node
// exporter's textfile collector. Reads app.yml like the census does and only reads from the
// server. Exit status 0 after a report, 1 after a database failure or output that could not
// be written, 2 for bad arguments.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "configuration/config.h"
#include "console/local_clock.h"
#include "console/log.h"
#include "console/output.h"
#include "console/program_arguments.h"
#include "console/standard_streams.h"
#include "console/visible_text.h"
#include "datastat/day_key.h"
#include "mysql/address.h"
#include "mysql/database.h"
#include "report/csv_report.h"
#include "files/whole_file.h"
#include "report/growth.h"
#include "report/history_query.h"
#include "report/html_report.h"
#include "report/prometheus_report.h"
#include "report/terminal_report.h"

namespace {

using namespace tablegrowth;

constexpr int kBadArguments = 2;

struct Options {
    int days = 30;
    int top = 20;
    std::optional<std::string> table;
    std::optional<std::string> htmlFile;
    bool csv = false;
    std::optional<std::string> prometheusFile;
    std::string configFile = "app.yml";
};

// How names go to the file at `path` ("-": standard output): as visible text on a terminal.
NameForm namesFor(const std::string& path) {
    const bool terminal = path == "-" ? isInteractive(Stream::Out) : isTerminalTarget(path);
    return terminal ? NameForm::Visible : NameForm::Stored;
}

// Writes a whole file, or standard output for "-".
void writeFile(const std::string& path, const std::string& text) {
    if (path == "-") {
        writeText(Stream::Out, text);
        return;
    }
    if (auto written = writeFileWhole(path, text); !written) logFatal(written.error().message);
}

int report(const Options& options) {
    const Mysql settings = config.Mysql;
    Database database(loginFrom(settings));
    const Day lastDay = localToday();
    // Day keys name the years 2000 to 2099 only.
    const Day firstDay = std::max(lastDay - std::chrono::days(options.days - 1),
                                  Day(std::chrono::year(2000) / 1 / 1));
    auto stored = loadHistory(database, settings.Database, firstDay, lastDay);
    if (!stored) logFatal(stored.error().message);
    database.close();
    const History& history = stored->history;
    const GrowthSummary summary = summarize(history);
    if (!stored->tableExists)
        logLine(settings.Database + " has no table datastat yet: tablegrowth has not run on it");
    if (history.otherSchemasRecords > 0)
        logLine(std::to_string(history.otherSchemasRecords) +
                " records of other schemas in datastat were left out: the report shows " +
                settings.Database + " only");

    if (options.htmlFile) {
        const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        writeFile(*options.htmlFile,
                  htmlReport(summary, options.top, now.time_since_epoch().count()));
    }
    if (options.prometheusFile) {
        // The address the tool connects to names the server, as the login's texts do.
        const auto address = serverAddressOf(settings.Host);
        writeFile(*options.prometheusFile,
                  prometheusReport(history, summary, address ? address->shown : settings.Host,
                                   namesFor(*options.prometheusFile)));
    }
    const auto found = options.table ? history.tables.find(*options.table) : history.tables.end();
    const TableHistory* table = found == history.tables.end() ? nullptr : &found->second;
    if (options.csv) {
        const NameForm names = namesFor("-");
        writeText(Stream::Out,
                  options.table ? csvTableReport(table, names) : csvReport(history, names));
    } else if (options.table) {
        writeText(Stream::Out, tableDayReport(history, table, *options.table));
    } else {
        writeText(Stream::Out, terminalReport(summary, static_cast<std::size_t>(options.top),
                                              isTerminal(Stream::Out), terminalWidth(Stream::Out)));
    }
    if (auto lost = writeFailure()) logFatal(lost->message);
    return 0;
}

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
    Options options;
    CLI::App app{
        "Shows which tables grow, from the records tablegrowth keeps in datastat. "
        "Reads app.yml in the working directory.",
        "tablegrowth-report"};
    app.set_version_flag("--version", std::string("tablegrowth-report ") + TABLEGROWTH_VERSION);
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
    app.add_option("--prometheus", options.prometheusFile,
                   "also write the figures for the node exporter's textfile collector to FILE "
                   "(- for standard output)")
        ->check(kNotEmpty)
        ->type_name("FILE");
    app.add_option("--config", options.configFile, "the settings file")
        ->check(kNotEmpty)
        ->type_name("FILE")
        ->capture_default_str();
    app.get_formatter()->column_width(24);
    try {
        // CLI11 takes a list of arguments last first.
        std::vector<std::string> arguments = programArguments(argc, argv);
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
        return kBadArguments;
    }
    loadConfigFrom(options.configFile);
    return report(options);
}
