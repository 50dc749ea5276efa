#include "catalog/base_tables.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "catalog/key_range.h"
#include "catalog/schema_grants.h"

namespace tablegrowth {

namespace {

constexpr std::string_view kListBaseTables =
    "SELECT TABLE_NAME, TABLE_COMMENT, TABLE_SCHEMA FROM INFORMATION_SCHEMA.TABLES "
    "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'";

// Sizes and the next key of each base table. Numbers come as text: AUTO_INCREMENT of a
// BIGINT UNSIGNED key passes the signed 64-bit range. A size the engine does not keep is NULL.
constexpr std::string_view kTableFigures =
    "SELECT TABLE_NAME, CAST(DATA_LENGTH AS CHAR), CAST(INDEX_LENGTH AS CHAR), "
    "CAST(AUTO_INCREMENT AS CHAR) FROM INFORMATION_SCHEMA.TABLES "
    "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'";

constexpr std::string_view kAutoIncrementColumns =
    "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE FROM INFORMATION_SCHEMA.COLUMNS "
    "WHERE TABLE_SCHEMA = ? AND EXTRA LIKE '%auto_increment%'";

// `text` as an unsigned number; nullopt where it is not one.
std::optional<std::uint64_t> unsignedOf(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The value of `column` as a size: 0 where it is NULL or beyond the signed range.
std::expected<std::int64_t, Error> sizeOf(const Rows& rows, std::size_t column) {
    if (rows.isNull(column)) return 0;
    auto text = rows.text(column);
    if (!text) return std::unexpected(text.error());
    const auto value = unsignedOf(*text);
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return value && *value <= kLargest ? static_cast<std::int64_t>(*value) : 0;
}

}  // namespace

std::expected<Rows, Error> listBaseTables(Database& database, const std::string& schema) {
    return database.query(kListBaseTables, {schema}, Delivery::Stored);
}

std::expected<std::optional<CatalogTables>, Error> currentBaseTables(
    Database& database, const std::string& schema) {
    // The catalog shows a login the tables it holds some privilege on: all of them where a
    // privilege that shows tables covers the schema, granted to it or to a role it has enabled.
    auto grants = sessionGrants(database);
    if (!grants) return std::unexpected(grants.error());
    if (!grantsShowWholeSchema(*grants, schema)) return std::nullopt;

    auto figures = database.query(kTableFigures, {schema});
    if (!figures) return std::unexpected(figures.error());
    CatalogTables tables;
    std::map<std::string, std::uint64_t> nextKeys;
    for (;;) {
        auto more = figures->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto name = figures->text(0);
        if (!name) return std::unexpected(name.error());
        auto data = sizeOf(*figures, 1);
        if (!data) return std::unexpected(data.error());
        auto index = sizeOf(*figures, 2);
        if (!index) return std::unexpected(index.error());
        if (!figures->isNull(3)) {
            auto next = figures->text(3);
            if (!next) return std::unexpected(next.error());
            if (const auto value = unsignedOf(*next)) nextKeys[*name] = *value;
        }
        tables[std::move(*name)] =
            CatalogTable{.dataBytes = *data, .indexBytes = *index, .key = std::nullopt};
    }
    auto columns = database.query(kAutoIncrementColumns, {schema});
    if (!columns) return std::unexpected(columns.error());
    for (;;) {
        auto more = columns->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto table = columns->text(0);
        if (!table) return std::unexpected(table.error());
        auto column = columns->text(1);
        if (!column) return std::unexpected(column.error());
        auto type = columns->text(2);
        if (!type) return std::unexpected(type.error());
        const auto listed = tables.find(*table);
        const auto next = nextKeys.find(*table);
        const auto maximum = integerMaximum(*type);
        if (listed == tables.end() || next == nextKeys.end() || !maximum) continue;
        listed->second.key = AutoIncrementKey{.column = std::move(*column),
                                             .type = std::move(*type),
                                             .next = next->second,
                                             .maximum = *maximum};
    }
    return tables;
}

}  // namespace tablegrowth
