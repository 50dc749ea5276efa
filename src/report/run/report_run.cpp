#include "report/run/report_run.h"

#include <algorithm>
#include <chrono>

#include "console/local_clock.h"
#include "console/log.h"
#include "console/output.h"
#include "console/visible_text.h"
#include "datastat/day_key.h"
#include "files/whole_file.h"
#include "mysql/address.h"
#include "mysql/identifier.h"
#include "report/forms/check_report.h"
#include "report/forms/csv_report.h"
#include "report/forms/html_report.h"
#include "report/forms/json_report.h"
#include "report/forms/prometheus_report.h"
#include "report/forms/terminal_report.h"
#include "report/growth/freshness.h"
#include "report/growth/growth.h"
#include "report/history/history_query.h"
#include "report/text/dates.h"
#include "report/text/lateness.h"

namespace tablegrowth {

namespace {

// How names go to the file at `path` ("-": standard output): as visible text on a terminal.
NameForm namesFor(const std::string& path) {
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

std::expected<int, Error> runReport(Database& database, const std::string& schema,
                                    const std::string& host, const ReportOptions& options) {
    const Day lastDay = localToday();
    // Day keys name the years 2000 to 2099 only.
    const Day firstDay = std::max(lastDay - std::chrono::days(options.days - 1),
                                  Day(std::chrono::year(2000) / 1 / 1));
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())
                         .time_since_epoch()
                         .count();
    auto stored = loadHistory(database, schema, firstDay, lastDay, now);
    if (!stored) return std::unexpected(stored.error());
    database.close();
    const History& history = stored->history;
    if (!stored->tableExists)
        logLine(schema + " has no table datastat yet: tablegrowth has not run on it");
    if (history.futureRecords > 0)
        logLine(std::to_string(history.futureRecords) +
                (history.futureRecords == 1 ? " record" : " records") +
                " of datastat stored after now (the latest: " +
                visibleText(history.latestFutureName) + " at " +
                minuteText(localTimeOf(history.latestFutureAt)) +
                "):\nno census has stored those yet; the newest census is taken from the others");
    if (history.goneNamesLeftOut > 0)
        logLine(std::to_string(history.goneNamesLeftOut) +
                " more names recorded in datastat are no tables of " + schema +
                " now (dropped, or records made by hand):\nthe report shows the first " +
                std::to_string(HistoryLimits{}.mostGoneNames) + " of them by name only");
    if (history.otherSchemasRecords > 0)
        logLine(std::to_string(history.otherSchemasRecords) +
                " records of other schemas in datastat were left out:\nthe report shows " + schema +
                " only");
    const GrowthSummary summary = summarize(std::move(stored->history));
    if (!summary.knowsTablesNow && !notRecordedNames(summary).empty())
        logLine(
            "tables not recorded since may be dropped or missed:\n"
            "the report's login cannot see which tables exist; GRANT REFERENCES ON\n" +
            quotedIdentifier(visibleText(schema)) + ".* to it tells them apart");
    const Freshness freshness = freshnessOf(summary.newestRecordAt, now,
                                            options.maxAgeHours.value_or(kDefaultMaxAgeHours));
    const std::optional<std::string> late = lateCensusNote(freshness);

    if (options.htmlFile) {
        auto written =
            writeFile(*options.htmlFile, htmlReport(summary, options.top, now, late.value_or("")));
        if (!written) return std::unexpected(written.error());
    }
    if (options.prometheusFile) {
        // The address the tool connects to names the server, as the login's texts do, unless
        // the operator names it.
        const auto address = serverAddressOf(host);
        const std::string server = options.serverName ? *options.serverName
                                   : address          ? address->shown
                                                      : host;
        auto written = writeFile(*options.prometheusFile,
                                 prometheusReport(summary,
                                                  {.server = server,
                                                   .madeAt = now,
                                                   .names = namesFor(*options.prometheusFile),
                                                   .topTables = options.prometheusTop}));
        if (!written) return std::unexpected(written.error());
    }
    if (options.check) {
        const CheckResult checked =
            checkReport(summary, freshness,
                        {.growthWarning = options.growthWarning,
                         .growthCritical = options.growthCritical,
                         .lossWarning = options.lossWarning,
                         .lossCritical = options.lossCritical});
        writeText(Stream::Out, checked.output);
        if (auto lost = writeFailure()) return std::unexpected(*lost);
        return static_cast<int>(checked.status);
    }
    const TableGrowth* table = options.table ? tableNamed(summary, *options.table) : nullptr;
    if (options.json) {
        writeText(Stream::Out, jsonReport(summary, now, namesFor("-")));
    } else if (options.csv) {
        const NameForm names = namesFor("-");
        writeText(Stream::Out,
                  options.table ? csvTableReport(table, names) : csvReport(summary, names));
    } else if (options.table) {
        writeText(Stream::Out, tableDayReport(summary, table, *options.table));
    } else {
        writeText(Stream::Out, terminalReport(summary, static_cast<std::size_t>(options.top),
                                              isTerminal(Stream::Out), terminalWidth(Stream::Out),
                                              late.value_or("")));
    }
    if (auto lost = writeFailure()) return std::unexpected(*lost);
    return freshness.late && options.maxAgeHours ? kLateCensus : 0;
}

}  // namespace tablegrowth
