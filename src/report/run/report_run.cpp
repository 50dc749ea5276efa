/*
 * Runs the report from start to finish. It picks the window of days ending today and loads the
 * stored history up to the current second. It closes the database, then has reportOutcome build
 * every output in memory from the history and the kind of standard output. Log lines, files and
 * standard output are written only after that, so a database failure writes nothing at all. A file
 * that fails to write stops the run before standard output is written.
 */
#include "report/run/report_run.h"

#include <chrono>

#include "console/local_clock.h"
#include "console/log.h"
#include "console/output.h"
#include "files/whole_file.h"
#include "report/history/history_query.h"
#include "report/run/report_outcome.h"

namespace tablegrowth {

namespace {

// Writes a whole file, or standard output for "-".
std::expected<void, Error> writeFile(const std::string& path, const std::string& text) {
    // "-" sends the text to standard output at once, ahead of the report's own output written
    // after all files.
    if (path == "-") {
        writeText(Stream::Out, text);
        return {};
    }
    return writeFileWhole(path, text);
}

}  // namespace

std::expected<int, Error> runReport(Database& database, const std::string& schema,
                                    const std::string& host, const ReportOptions& options) {
    const ReportWindow window = reportWindow(localToday(), options.days);
    // Whole seconds since the epoch, taken once so that the history load and the outcome judge a
    // census's age against the same moment.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())
                         .time_since_epoch()
                         .count();
    auto stored = loadHistory(database, schema, window.firstDay, window.lastDay, now);
    if (!stored) return std::unexpected(stored.error());
    database.close();
    const ReportOutcome outcome =
        reportOutcome(std::move(*stored), schema, host, options, now,
                      {.outIsInteractive = isInteractive(Stream::Out),
                       .outIsTerminal = isTerminal(Stream::Out),
                       .outWidth = terminalWidth(Stream::Out),
                       .isTerminalPath = isTerminalTarget});
    for (const std::string& line : outcome.logLines) logLine(line);
    for (const WrittenFile& file : outcome.files) {
        if (auto written = writeFile(file.path, file.text); !written)
            return std::unexpected(written.error());
    }
    writeText(Stream::Out, outcome.out);
    // Output lost in any earlier write, as writeFailure tells, fails the run instead of returning
    // the exit status.
    if (auto lost = writeFailure()) return std::unexpected(*lost);
    return outcome.status;
}

}  // namespace tablegrowth
