#pragma once

// What the report writes, decided without a server, a clock or a terminal: from the stored
// records, the options, the moment and where the output goes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datastat/day_key.h"
#include "report/history/history_query.h"
#include "report/run/report_options.h"

namespace tablegrowth {

/// The window of a report of `days` days that ends `today`: no earlier than 2000-01-01, the
/// first day a day key names.
struct ReportWindow {
    Day firstDay{};
    Day lastDay{};
};
ReportWindow reportWindow(Day today, int days);

/// Where the report's output goes, as far as it changes what is written.
struct ReportSurroundings {
    bool outIsInteractive = false;  ///< standard output reaches a person: names as visible text
    bool outIsTerminal = false;     ///< standard output is a terminal: colours
    std::size_t outWidth = 0;       ///< its width in cells; 0 where it has none
    /// Whether a file the report writes by path reaches a terminal (isTerminalTarget).
    std::function<bool(const std::string&)> isTerminalPath = [](const std::string&) {
        return false;
    };
};

/// A file the report writes whole; "-" is standard output.
struct WrittenFile {
    std::string path;
    std::string text;
};

/// What a report writes, in this order: its log lines, its files (the page, then the metrics
/// file), then its standard output; and its exit status once all of it is written.
struct ReportOutcome {
    std::vector<std::string> logLines;
    std::vector<WrittenFile> files;
    std::string out;
    int status = 0;
};

/// The report of `stored`, the records of `schema` read for the window of `options.days` that
/// ends on the report's local date, on the server `host` (the settings' text, which names the
/// server in the metrics), made at `now` (Unix seconds). The exit status: 0, or kLateCensus
/// for a late census when --max-age was given; with --check, the check's status (0 to 3).
ReportOutcome reportOutcome(StoredHistory stored, const std::string& schema,
                            const std::string& host, const ReportOptions& options,
                            std::int64_t now, const ReportSurroundings& surroundings);

}  // namespace tablegrowth
