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

#include "configuration/config.h"
#include "console/local_clock.h"
#include "console/log.h"
#include "console/output.h"
#include "console/standard_streams.h"
#include "datastat/day_key.h"
#include "mysql/database.h"
#include "report/csv_report.h"
#include "report/file_writer.h"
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
};

Day today() {
    const LocalDateTime now = localNow();
    return dayOf(now.year, now.month, now.day);
}

void writeFile(const std::string& path, const std::string& text) {
    if (auto written = writeFileWhole(path, text); !written) logFatal(written.error().message);
}

int report(const Options& options) {
    const Mysql settings = config.Mysql;
    Database database(loginFrom(settings));
    const Day lastDay = today();
    // Day keys name the years 2000 to 2099 only.
    const Day firstDay = std::max(lastDay - std::chrono::days(options.days - 1),
                                  Day(std::chrono::year(2000) / 1 / 1));
    auto stored = loadHistory(database, firstDay, lastDay);
    if (!stored) logFatal(stored.error().message);
    database.close();
    const History& history = stored->history;
    const GrowthSummary summary = summarize(history);
    if (!stored->tableExists)
        logLine(settings.Database + " has no table datastat yet: tablegrowth has not run on it");

    if (options.htmlFile)
        writeFile(*options.htmlFile, htmlReport(summary, settings.Database, options.top));
    if (options.prometheusFile)
        writeFile(*options.prometheusFile, prometheusReport(history, summary));
    if (options.csv) {
        writeText(Stream::Out, csvReport(history));
    } else if (options.table) {
        const auto found = history.tables.find(*options.table);
        writeText(Stream::Out,
                  tableDayReport(history, found == history.tables.end() ? nullptr : &found->second,
                                 settings.Database, *options.table));
    } else {
        writeText(Stream::Out,
                  terminalReport(summary, settings.Database, static_cast<std::size_t>(options.top),
                                 isTerminal(Stream::Out)));
    }
    if (auto lost = writeFailure()) logFatal(lost->message);
    return 0;
}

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
        ->check(CLI::Range(1, 36500))
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--top", options.top, "tables to show, those of largest growth first")
        ->check(CLI::Range(1, 1000000))
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--table", options.table, "one table day by day instead")->type_name("NAME");
    app.add_option("--html", options.htmlFile, "also write a self-contained web page to FILE")
        ->type_name("FILE");
    app.add_flag("--csv", options.csv, "one CSV line per table and day instead (RFC 4180)");
    app.add_option("--prometheus", options.prometheusFile,
                   "also write the figures for the node exporter's textfile collector to FILE")
        ->type_name("FILE");
    app.get_formatter()->column_width(24);
    try {
        app.parse(argc, argv);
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
    loadConfig();
    return report(options);
}
