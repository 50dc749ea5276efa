#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "census/census_settings.h"
#include "census/census_store.h"
#include "census/recording.h"
#include "common/error.h"
#include "console/visible_text.h"
#include "datastat/day_key.h"
#include "mysql/database.h"

namespace tablegrowth {

/// The daily run over `store` on the local date `today`: counts the rows of every base table of
/// `schema`, records each table's growth in its `datastat` and prints through `print`
/// yesterday's counts and one line per table, names in `names`. When the run completed it
/// closes the store. At the first failing step it returns that failure at once, keeping what
/// was printed and stored before, and leaves the store open; but a count that failed because
/// the table's lock did not come in time (server error 1205) is tried again once after the
/// other tables, and where it fails so again the table gets no record, the log names it, and
/// the run returns a failure naming such tables after closing the store.
[[nodiscard]] std::expected<void, Error> takeCensus(CensusStore& store, const std::string& schema,
                                                    Day today, NameForm names,
                                                    const PrintLine& print);

/// How the census's lines show names: as visible text where standard output reaches a person
/// (`interactive`), else as stored with their controls escaped, so that a name cannot break a
/// line in two.
NameForm consoleNameForm(bool interactive);

/// The daily run on `database`, the handle on the schema `schema`, for today's local date, its
/// lines on standard output: names as visible text on a terminal, in one line elsewhere. When
/// the run completed it closes its results and then `database`, and returns. At the first
/// failing database step it returns that failure at once, keeping what was printed and stored
/// before: the results it held are released as it returns but `database` is left open, for the
/// caller to end the process with it (no quit is sent). A run whose output could not be
/// written (a full disk, a pipe without reader) records every table all the same, closes
/// `database` and then returns the first such failure. `settings` say how gently it counts
/// (ServerCensusStore); a table whose lock did not come in time, twice, gets no record, and
/// the run then returns a failure that names it once every other table is recorded.
[[nodiscard]] std::expected<void, Error> recordGrowth(Database& database, const std::string& schema,
                                                    const CensusSettings& settings = {});

/// The console line of one counted table: "DAYKEY-NAME : [COUNT] \t:COUNT\n".
std::string tableLine(const std::string& todayKey, const std::string& name, std::int64_t count);

}  // namespace tablegrowth
