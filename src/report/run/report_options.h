#pragma once

// What the command line asks the report for.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tablegrowth {

/// What the command line asks the report for; the defaults are the report without options.
struct ReportOptions {
    int days = 30;                        ///< days of history, today's included
    int top = 20;                         ///< tables shown, those of biggest change first
    std::optional<std::string> table{};     ///< one table day by day instead
    std::optional<std::string> htmlFile{};  ///< also a web page to this file ("-": standard output)
    bool csv = false;                     ///< CSV instead of the terminal report
    bool json = false;                    ///< one JSON document instead (json_report.h)
    std::optional<std::string> prometheusFile{};  ///< also the node exporter's file ("-" as above)
    std::string configFile = "app.yml";         ///< the settings file
    /// --max-age: hours after which the census counts as late; asked for, a late census also
    /// makes the exit status kLateCensus.
    std::optional<int> maxAgeHours{};
    /// --server: the server's name in the metrics' server label, in place of the address the
    /// report connects to (which is 127.0.0.1:3306 on every host whose census runs locally).
    std::optional<std::string> serverName{};
    /// --prometheus-top: per-table series for these many tables alone (biggest change first).
    std::optional<std::size_t> prometheusTop{};
    /// --check: one status line for a check runner in place of the terminal report, and its
    /// status as the exit status (check_report.h); the limits are percent.
    bool check = false;
    std::optional<double> growthWarning{};
    std::optional<double> growthCritical{};
    std::optional<double> lossWarning{};
    std::optional<double> lossCritical{};
    /// --exclude: shell patterns of table names left out of the ranking, the check and the
    /// per-table series (exclusion.h).
    std::vector<std::string> exclude{};
};

/// The exit status of a report whose census is older than --max-age.
inline constexpr int kLateCensus = 3;

}  // namespace tablegrowth
