#include "census/range_count.h"

#include <algorithm>
#include <limits>

#include "mysql/identifier.h"

namespace tablegrowth {

namespace {

// One number a statement gives, or none for NULL.
std::expected<std::optional<std::int64_t>, Error> valueOf(const Rows& rows, std::size_t column) {
    if (rows.isNull(column)) return std::optional<std::int64_t>();
    auto value = rows.integer(column);
    if (!value) return std::unexpected(value.error());
    return std::optional<std::int64_t>(*value);
}

}  // namespace

std::expected<Rows, Error> countedRow(Database& database, std::string_view sql,
                                      const std::vector<BoundValue>& values,
                                      const std::string& name) {
    auto rows = database.query(sql, values);
    if (!rows) return std::unexpected(rows.error());
    auto found = rows->next();
    if (!found) return std::unexpected(found.error());
    if (!*found) return std::unexpected(Error{"counting the rows of " + name + " returned no row"});
    return rows;
}

std::expected<std::int64_t, Error> countInRanges(
    Database& database, const std::string& schema, const std::string& name,
    const std::string& key, std::int64_t rangeRows,
    const std::function<std::expected<void, Error>()>& beforeEach) {
    const std::string column = quotedIdentifier(key);
    const std::string from = " FROM " + quotedIdentifier(schema) + "." + quotedIdentifier(name);
    const std::string bounds = "SELECT MIN(" + column + "), MAX(" + column + ")" + from;
    const std::string between =
        "SELECT COUNT(*)" + from + " WHERE " + column + " >= ? AND " + column + " <= ?";
    const std::string beyond = "SELECT COUNT(*)" + from + " WHERE " + column + " > ?";
    // Runs a statement after `beforeEach`: its row.
    const auto run = [&](const std::string& sql,
                         const std::vector<BoundValue>& values) -> std::expected<Rows, Error> {
        if (auto ready = beforeEach(); !ready) return std::unexpected(ready.error());
        return countedRow(database, sql, values, name);
    };
    // The number a count statement gives, 0 for none.
    const auto count = [&](const std::string& sql, const std::vector<BoundValue>& values)
        -> std::expected<std::int64_t, Error> {
        auto rows = run(sql, values);
        if (!rows) return std::unexpected(rows.error());
        auto counted = valueOf(*rows, 0);
        if (!counted) return std::unexpected(counted.error());
        rows->close();
        return counted->value_or(0);
    };

    auto bound = run(bounds, {});
    if (!bound) return std::unexpected(bound.error());
    const auto lowest = valueOf(*bound, 0);
    if (!lowest) return std::unexpected(lowest.error());
    const auto highest = valueOf(*bound, 1);
    if (!highest) return std::unexpected(highest.error());
    bound->close();
    if (!*lowest || !*highest) return 0;  // no row when the count began
    // Ranges of key values, each sized from the last one's density to hold about `rangeRows`
    // rows: sparse or skewed keys make no range long.
    std::int64_t total = 0;
    std::int64_t start = **lowest;
    std::int64_t span = rangeRows;
    for (;;) {
        // In unsigned arithmetic: the keys between the two may pass the signed range.
        const std::uint64_t left =
            static_cast<std::uint64_t>(**highest) - static_cast<std::uint64_t>(start);
        const std::int64_t end = static_cast<std::uint64_t>(span - 1) >= left
                                     ? **highest
                                     : start + (span - 1);
        const auto rows = count(between, {start, end});
        if (!rows) return std::unexpected(rows.error());
        total += *rows;
        if (end == **highest) break;
        start = end + 1;
        // At most four times as wide as the last, and at least one key.
        const long double scaled = static_cast<long double>(span) *
                                   static_cast<long double>(rangeRows) /
                                   static_cast<long double>(std::max<std::int64_t>(*rows, 1));
        span = static_cast<std::int64_t>(
            std::clamp<long double>(scaled, 1, std::min<long double>(4.0L * span, 1e18L)));
    }
    // Rows given keys past the highest while the count ran.
    const auto later = count(beyond, {**highest});
    if (!later) return std::unexpected(later.error());
    return total + *later;
}

}  // namespace tablegrowth
