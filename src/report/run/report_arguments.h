#pragma once

// tablegrowth-report's command line.

#include <optional>
#include <string>
#include <vector>

#include "report/run/report_options.h"

namespace tablegrowth {

/// The exit status of arguments the report cannot run with (but with --check: UNKNOWN).
inline constexpr int kBadArguments = 2;

/// What the command line asks for: a report with `options`, or to write `out` and `err` and
/// end with `status` (--help, --version, bad arguments).
struct ParsedArguments {
    std::optional<ReportOptions> options{};
    std::string out{};
    std::string err{};
    int status = 0;
};

/// Reads the report's `arguments` (without the program's name), UTF-8. Numbers are decimal,
/// never octal. Bad arguments give the parser's reason on `err` and kBadArguments; with
/// "--check" among them, the check's UNKNOWN line on `out` and its status. `version` is what
/// --version names.
ParsedArguments parseReportArguments(std::vector<std::string> arguments,
                                     const std::string& version);

}  // namespace tablegrowth
