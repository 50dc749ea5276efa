/*
 * Decides everything a report run produces from stored records alone: log notes, files to write,
 * standard-output text and exit status, with the moment and the terminal passed in as values.
 * reportOutcome summarizes the history, drops the excluded tables, and judges freshness against
 * --max-age or the default limit. It then adds the page and then the metrics file before choosing
 * one standard-output form. With --check, the check's line and status replace every other
 * standard-output form, while the files are still produced.
 */
#include "report/run/report_outcome.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "console/local_clock.h"
#include "console/visible_text.h"
#include "mysql/address.h"
#include "report/forms/check_report.h"
#include "report/forms/csv_report.h"
#include "report/forms/html_report.h"
#include "report/forms/json_report.h"
#include "report/forms/prometheus_report.h"
#include "report/forms/terminal_report.h"
#include "report/growth/exclusion.h"
#include "report/growth/freshness.h"
#include "report/growth/growth.h"
#include "report/text/dates.h"
#include "report/text/lateness.h"
#include "report/text/marks.h"

namespace tablegrowth {

// For example, 30 days give a first day 29 days before today, and 1 day gives today alone. 36500
// days reach back past the earliest day a key names, so the start is clamped to that day.
ReportWindow reportWindow(Day today, int days) {
    return {std::max(today - std::chrono::days(days - 1), Day(std::chrono::year(2000) / 1 / 1)),
            today};
}

namespace {

// What the loader left out or could not tell, for the log.
std::vector<std::string> historyNotes(const StoredHistory& stored, const std::string& schema) {
    // Each note is added only when its count is nonzero, in a fixed order. A note's embedded line
    // breaks stay in its text.
    const History& history = stored.history;
    std::vector<std::string> notes;
    if (!stored.tableExists)
        notes.push_back(schema + " has no table datastat yet: tablegrowth has not run on it");
    // The note gives the count, then the name of the latest such record passed through
    // visibleText, then its local time to the minute.
    if (history.futureRecords > 0)
        notes.push_back(
            std::to_string(history.futureRecords) +
            (history.futureRecords == 1 ? " record" : " records") +
            " of datastat stored after now (the latest: " +
            visibleText(history.latestFutureName) + " at " +
            minuteText(localTimeOf(history.latestFutureAt)) +
            "):\nno census has stored those yet; the newest census is taken from the others");
    // The limit shown in the message is the default mostGoneNames of HistoryLimits.
    if (history.goneNamesLeftOut > 0)
        notes.push_back(std::to_string(history.goneNamesLeftOut) +
                        " more names recorded in datastat are no tables of " + schema +
                        " now (dropped, or records made by hand):\nthe report shows the first " +
                        std::to_string(HistoryLimits{}.mostGoneNames) + " of them by name only");
    if (history.otherSchemasRecords > 0)
        notes.push_back(std::to_string(history.otherSchemasRecords) +
                        " records of other schemas in datastat were left out:\nthe report shows " +
                        schema + " only");
    return notes;
}

}  // namespace

ReportOutcome reportOutcome(StoredHistory stored, const std::string& schema,
                            const std::string& host, const ReportOptions& options,
                            std::int64_t now, const ReportSurroundings& surroundings) {
    ReportOutcome outcome;
    outcome.logLines = historyNotes(stored, schema);
    // The history is moved into the summary, so stored.history must not be read after this line.
    GrowthSummary summary = summarize(std::move(stored.history));
    // Tables are excluded on the summary, before freshness, the files and the forms, so every step
    // below sees the summary without them.
    leaveOut(summary, options.exclude);
    if (catalogWouldTell(summary))
        outcome.logLines.push_back(unseenCatalogNote(schema, "\n"));
    // Without --max-age, the default limit still decides lateness for the notes; only an explicit
    // --max-age turns it into an exit status.
    const Freshness freshness = freshnessOf(summary.newestRecordAt, now,
                                            options.maxAgeHours.value_or(kDefaultMaxAgeHours));
    // An empty string means the census is on time, and the page and terminal forms receive it as
    // it is.
    const std::string late = lateCensusNote(freshness).value_or("");
    // Names go to a terminal as visible text, elsewhere as stored.
    const auto namesFor = [&](const std::string& path) {
        const bool terminal =
            path == "-" ? surroundings.outIsInteractive : surroundings.isTerminalPath(path);
        return terminal ? NameForm::Visible : NameForm::Stored;
    };

    if (options.htmlFile)
        outcome.files.push_back({*options.htmlFile, htmlReport(summary, options.top, now, late)});
    if (options.prometheusFile) {
        // The address the tool connects to names the server, as the login's texts do, unless
        // the operator names it.
        const auto address = serverAddressOf(host);
        // The label's value is the operator's --server if given, else the shown form of the parsed
        // address, else the host text unchanged.
        const std::string server = options.serverName ? *options.serverName
                                   : address          ? address->shown
                                                      : host;
        outcome.files.push_back({*options.prometheusFile,
                                 prometheusReport(summary,
                                                  {.server = server,
                                                   .madeAt = now,
                                                   .names = namesFor(*options.prometheusFile),
                                                   .topTables = options.prometheusTop})});
    }
    // The check returns early, before any JSON, CSV or terminal text is built, and its status (0
    // to 3) becomes the exit status.
    if (options.check) {
        const CheckResult checked = checkReport(summary, freshness,
                                                {.growthWarning = options.growthWarning,
                                                 .growthCritical = options.growthCritical,
                                                 .lossWarning = options.lossWarning,
                                                 .lossCritical = options.lossCritical});
        outcome.out = checked.output;
        outcome.status = static_cast<int>(checked.status);
        return outcome;
    }
    // A named table that is missing from the summary gives null, and the CSV and day-by-day forms
    // receive that null.
    const TableGrowth* table = options.table ? tableNamed(summary, *options.table) : nullptr;
    if (options.json) {
        outcome.out = jsonReport(summary, now, namesFor("-"));
    } else if (options.csv) {
        outcome.out = options.table ? csvTableReport(table, namesFor("-"))
                                    : csvReport(summary, namesFor("-"));
    } else if (options.table) {
        outcome.out = tableDayReport(summary, table, *options.table, late);
    } else {
        outcome.out = terminalReport(summary, static_cast<std::size_t>(options.top),
                                     surroundings.outIsTerminal, surroundings.outWidth, late);
    }
    // For example, a census 37 hours old with --max-age 24 gives kLateCensus. The same census
    // under the default limit with no --max-age gives 0.
    outcome.status = freshness.late && options.maxAgeHours ? kLateCensus : 0;
    return outcome;
}

}  // namespace tablegrowth
