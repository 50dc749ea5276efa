#pragma once

// A big table counted a short range of its key at a time, so that the census never holds its
// metadata lock for long: a DDL that arrives waits one range at most, and the application's
// queries behind it as long.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "mysql/database.h"

namespace tablegrowth {

/// The one row of a statement that counts the rows of table `name` (`sql` with `values`
/// bound), its result on that row: "counting the rows of NAME returned no row" where it has
/// none. Fails as the handle does.
[[nodiscard]] std::expected<Rows, Error> countedRow(Database& database, std::string_view sql,
                                                    const std::vector<BoundValue>& values,
                                                    const std::string& name);

/// The rows of `schema`.`name` counted in ranges of the integer column `key`
/// (catalog/counting_keys.h), one statement a range, each autocommitted on its own: first
/// "SELECT MIN(`key`), MAX(`key`) FROM ...", then "SELECT COUNT(*) FROM ... WHERE `key` >= ?
/// AND `key` <= ?" over ranges of key values sized from the rows the range before held to hold
/// about `rangeRows` each, then the rows given keys past the highest meanwhile. The sum is
/// exact for every row that does not move across ranges while the count runs (a row added,
/// deleted or given another key meanwhile may be counted or not). `beforeEach` runs before
/// every statement; its failure ends the count with it. Fails as the handle does.
[[nodiscard]] std::expected<std::int64_t, Error> countInRanges(
    Database& database, const std::string& schema, const std::string& name,
    const std::string& key, std::int64_t rangeRows,
    const std::function<std::expected<void, Error>()>& beforeEach);

}  // namespace tablegrowth
