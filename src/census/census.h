#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/error.h"
#include "mysql/database.h"

namespace tablegrowth {

/// The daily run on `database`, the handle on the schema `schema`: counts the rows of every
/// base table of `schema`, records each table's growth in its `datastat` and prints yesterday's
/// counts and one line per table. When the run completed it closes its results and then
/// `database`, and returns. At the first failing database step it returns that failure at once,
/// keeping what was printed and stored before: the results it held are released as it returns
/// but `database` is left open, for the caller to end the process with it (no quit is sent).
/// A run whose output could not be written (a full disk, a pipe without reader) records every
/// table all the same, closes `database` and then returns the first such failure.
[[nodiscard]] std::expected<void, Error> recordGrowth(Database& database, const std::string& schema);

/// The console line of one counted table: "DAYKEY-NAME : [COUNT] \t:COUNT\n".
std::string tableLine(const std::string& todayKey, const std::string& name, std::int64_t count);

}  // namespace tablegrowth
