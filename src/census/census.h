#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tablegrowth {

/// The daily run: counts the rows of every base table of the configured schema, records each
/// table's growth in `datastat` and prints yesterday's counts and one line per table.
/// Returns when the run completed; at the first failing database step it logs the failure and
/// ends the process with exit status 1, keeping what was printed and stored before. A run
/// whose output could not be written (a full disk, a pipe without reader) records every table
/// all the same, then logs the first such failure and ends with exit status 1.
/// Reads the settings from `config`, which loadConfig has filled.
void recordGrowth();

/// `name` as a quoted identifier: in backticks, each backtick in it doubled.
std::string quotedIdentifier(std::string_view name);

/// The console line of one counted table: "DAYKEY-NAME : [COUNT] \t:COUNT\n".
std::string tableLine(const std::string& todayKey, const std::string& name, std::int64_t count);

}  // namespace tablegrowth
