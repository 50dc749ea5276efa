#pragma once

// A fixed history for the tests of the report's forms, so each form's whole output can be
// checked in seconds without a server or a browser. For tests only.

#include <cstdint>
#include <set>
#include <string>

#include "report/history/history.h"

namespace tablegrowth::testing {

/// 1 to 4 December 2026 in the schema "shop", with the 2nd missed and two census runs on the
/// 4th: a table that grows, one that shrinks, one that appears, one that is dropped, and
/// names and comments that need escaping in every form.
History fixtureHistory();

/// The catalog as a login that sees the whole schema reads it for `history`: each of its tables
/// of `dataBytes` data and no index or key, but those in `dropped`.
CatalogTables catalogOf(const History& history, std::int64_t dataBytes,
                        const std::set<std::string>& dropped = {});

}  // namespace tablegrowth::testing
