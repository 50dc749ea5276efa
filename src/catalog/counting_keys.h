#pragma once

// The keys a big table can be counted by, a short range at a time.

#include <cstdint>
#include <expected>
#include <map>
#include <string>

#include "common/error.h"
#include "mysql/database.h"

namespace tablegrowth {

/// For each base table of `schema` that the catalog estimates at `fromRows` rows or more
/// (TABLE_ROWS, an estimate), the column of a key it can be counted in ranges of: its primary
/// key, else a unique index, of one integer column that holds no NULL (BIGINT UNSIGNED aside,
/// whose values pass the signed 64-bit range). Tables without such a key are not listed: they
/// are counted whole. Only reads: two SELECTs on the catalog. Fails as the handle does.
[[nodiscard]] std::expected<std::map<std::string, std::string>, Error> countingKeys(
    Database& database, const std::string& schema, std::int64_t fromRows);

}  // namespace tablegrowth
