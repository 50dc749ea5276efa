#pragma once

// The report as a check for Icinga, Nagios and their kin: one status line with performance
// data, and the exit status the Monitoring Plugins guidelines define.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/growth/freshness.h"
#include "report/growth/growth.h"

namespace tablegrowth {

/// The exit statuses of a check, as check runners read them.
enum class CheckStatus : int { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

/// What a check compares beyond the census's freshness: the change of each table at its last
/// census as a share of its rows the census before (tables of kCheckedRowsAtLeast rows and
/// more), in percent. A limit not given is not checked.
struct CheckLimits {
    std::optional<double> growthWarning;
    std::optional<double> growthCritical;
    std::optional<double> lossWarning;
    std::optional<double> lossCritical;
};

/// Tables below this many rows at the census before are not checked for growth or loss: 8 to
/// 13 rows is no incident.
inline constexpr std::int64_t kCheckedRowsAtLeast = 1000;

/// The check's result: its status and its output, one line ending in a line feed; where tables
/// went unrecorded and the login cannot see the catalog, a second line, the long text, names the
/// grant that tells them apart (unseenCatalogNote).
struct CheckResult {
    CheckStatus status = CheckStatus::Unknown;
    std::string output;
};

/// The check of `summary` as fresh as `freshness` says: UNKNOWN without any record; CRITICAL
/// for a late census or a table past a critical limit; WARNING for a table
/// past a warning limit or a last census that did not record tables that exist (or may);
/// else OK. The line: "TABLEGROWTH <STATUS> - <what>, the worst first | <performance data>",
/// the data as 'label'=value[unit];[warn];[crit];[min]: the age in seconds, the tables, rows,
/// tables not recorded and dropped, and the largest growth and loss in percent.
CheckResult checkReport(const GrowthSummary& summary, const Freshness& freshness,
                        const CheckLimits& limits);

/// The output of a check that could not run (no connection, no datastat, a failed
/// statement): "TABLEGROWTH UNKNOWN - <why>", its status UNKNOWN.
CheckResult uncheckable(std::string_view why);

}  // namespace tablegrowth
