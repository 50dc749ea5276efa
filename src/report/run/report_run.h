#pragma once

// The report's run: reads a schema's history from `datastat` and writes the forms asked for.

#include <expected>
#include <string>

#include "common/error.h"
#include "mysql/database.h"
#include "report/run/report_options.h"

namespace tablegrowth {

/// The report on `database`, the handle on the schema `schema` of the server `host` (the
/// settings' text, which names the server in the metrics): reads the history of the last
/// `options.days` days (today's local date last) and the schema's tables now, closes
/// `database`, then writes the web page and the metrics file when asked and the terminal
/// report, `--table` or CSV on standard output. A census later than the maximum age
/// (kDefaultMaxAgeHours unless asked) is said first on the terminal and the page. Logs a
/// schema without `datastat`, records of other schemas it left out, and, where tables were
/// not recorded since and the login cannot see which tables exist, the grant that tells.
/// Returns the exit status: 0, or kLateCensus for a late census when --max-age was given; with
/// --check, the check's status (0 to 3).
/// Fails, at once, with a database failure (leaving `database` open, for the caller to end the
/// process with it), a file that could not be written, or output that was lost.
[[nodiscard]] std::expected<int, Error> runReport(Database& database, const std::string& schema,
                                                  const std::string& host,
                                                  const ReportOptions& options);

}  // namespace tablegrowth
