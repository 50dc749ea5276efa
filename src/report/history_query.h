#pragma once

#include <expected>

#include "common/error.h"
#include "mysql/database.h"
#include "report/history.h"

namespace tablegrowth {

/// What the report found in `datastat`.
struct StoredHistory {
    bool tableExists = true;  ///< false when the schema has no `datastat` yet
    History history;
};

/// Reads the growth records filed under `firstDay` to `lastDay` in one pass over the rows
/// (streamed, never all in memory). Only reads: one SELECT on `datastat`. A schema without
/// `datastat` is not a failure; every other database failure is.
[[nodiscard]] std::expected<StoredHistory, Error> loadHistory(Database& database, Day firstDay, Day lastDay);

}  // namespace tablegrowth
