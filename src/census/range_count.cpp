#include "census/range_count.h"

#include <optional>

#include "mysql/identifier.h"

namespace tablegrowth {

std::expected<std::int64_t, Error> countInRanges(
    Database& database, const std::string& schema, const std::string& name,
    const std::string& key, std::int64_t rangeRows,
    const std::function<std::expected<void, Error>()>& beforeEach) {
    const std::string column = quotedIdentifier(key);
    const std::string from = quotedIdentifier(schema) + "." + quotedIdentifier(name);
    const std::string limit = " ORDER BY " + column + " LIMIT " + std::to_string(rangeRows) +
                              ") AS `range`";
    const std::string first =
        "SELECT COUNT(*), MAX(" + column + ") FROM (SELECT " + column + " FROM " + from + limit;
    const std::string next = "SELECT COUNT(*), MAX(" + column + ") FROM (SELECT " + column +
                             " FROM " + from + " WHERE " + column + " > ?" + limit;
    std::int64_t total = 0;
    std::optional<std::int64_t> last;
    for (;;) {
        if (auto ready = beforeEach(); !ready) return std::unexpected(ready.error());
        auto rows = last ? database.query(next, {*last}) : database.query(first);
        if (!rows) return std::unexpected(rows.error());
        auto found = rows->next();
        if (!found) return std::unexpected(found.error());
        if (!*found)
            return std::unexpected(Error{"counting the rows of " + name + " returned no row"});
        auto counted = rows->integer(0);
        if (!counted) return std::unexpected(counted.error());
        if (*counted == 0) break;
        auto end = rows->integer(1);
        if (!end) return std::unexpected(end.error());
        rows->close();
        total += *counted;
        if (*counted < rangeRows) break;
        last = *end;
    }
    return total;
}

}  // namespace tablegrowth
