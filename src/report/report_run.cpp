/*
 * Runs the report end to end against a live database. It loads the schema's records for the window
 * ending on today's local date, closes the connection, summarizes the records, and logs what the
 * load left out. It then writes the optional web page and metrics file, and finally the one form
 * chosen for standard output. Each file write ends the run at its first failure, and a failure
 * that writeFailure reports after standard output has been written becomes the result.
 */
#include "report/report_run.h"

#include <algorithm>
#include <chrono>

#include "console/local_clock.h"
#include "console/log.h"
#include "console/output.h"
#include "console/visible_text.h"
#include "datastat/day_key.h"
#include "files/whole_file.h"
#include "mysql/address.h"
#include "report/csv_report.h"
#include "report/growth.h"
#include "report/history_query.h"
#include "report/html_report.h"
#include "report/prometheus_report.h"
#include "report/terminal_report.h"

namespace tablegrowth {

namespace {

// How names go to the file at `path` ("-": standard output): as visible text on a terminal.
NameForm namesFor(const std::string& path) {
    // Standard output counts as a terminal only when it is interactive. A named path is asked
    // whether it reaches a terminal, so a metrics file written to a tty shows visible names while
    // a regular file keeps the names as stored.
    const bool terminal = path == "-" ? isInteractive(Stream::Out) : isTerminalTarget(path);
    return terminal ? NameForm::Visible : NameForm::Stored;
}

// Writes a whole file, or standard output for "-".
std::expected<void, Error> writeFile(const std::string& path, const std::string& text) {
    if (path == "-") {
        writeText(Stream::Out, text);
        return {};
    }
    return writeFileWhole(path, text);
}

}  // namespace

std::expected<void, Error> runReport(Database& database, const std::string& schema,
                                     const std::string& host, const ReportOptions& options) {
    // The window covers options.days days ending today, today included. For example, 30 days
    // starts 29 days before today.
    const Day lastDay = localToday();
    // Day keys name the years 2000 to 2099 only.
    const Day firstDay = std::max(lastDay - std::chrono::days(options.days - 1),
                                  Day(std::chrono::year(2000) / 1 / 1));
    auto stored = loadHistory(database, schema, firstDay, lastDay);
    if (!stored) return std::unexpected(stored.error());
    // The connection closes as soon as the records are loaded, because nothing after this point
    // reads the server.
    database.close();
    const History& history = stored->history;
    const GrowthSummary summary = summarize(history);
    if (!stored->tableExists)
        logLine(schema + " has no table datastat yet: tablegrowth has not run on it");
    if (history.otherSchemasRecords > 0)
        logLine(std::to_string(history.otherSchemasRecords) +
                " records of other schemas in datastat were left out: the report shows " + schema +
                " only");

    if (options.htmlFile) {
        // The page is stamped with the current time, floored to whole Unix seconds.
        const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        auto written = writeFile(*options.htmlFile,
                                 htmlReport(summary, options.top, now.time_since_epoch().count()));
        if (!written) return written;
    }
    if (options.prometheusFile) {
        // The address the tool connects to names the server, as the login's texts do.
        const auto address = serverAddressOf(host);
        // When the host parses as a server address, its shown form labels the series; otherwise
        // the host text is used as it was configured.
        auto written = writeFile(*options.prometheusFile,
                                 prometheusReport(history, summary, address ? address->shown : host,
                                                  namesFor(*options.prometheusFile)));
        if (!written) return written;
    }
    // A --table name that is absent from the history leaves table null, and the CSV and day-by-day
    // forms receive that null as it is.
    const auto found = options.table ? history.tables.find(*options.table) : history.tables.end();
    const TableHistory* table = found == history.tables.end() ? nullptr : &found->second;
    if (options.csv) {
        const NameForm names = namesFor("-");
        writeText(Stream::Out,
                  options.table ? csvTableReport(table, names) : csvReport(history, names));
    } else if (options.table) {
        writeText(Stream::Out, tableDayReport(history, table, *options.table));
    } else {
        // The terminal form is told whether standard output is a terminal and how wide it is.
        writeText(Stream::Out, terminalReport(summary, static_cast<std::size_t>(options.top),
                                              isTerminal(Stream::Out), terminalWidth(Stream::Out)));
    }
    if (auto lost = writeFailure()) return std::unexpected(*lost);
    return {};
}

}  // namespace tablegrowth
