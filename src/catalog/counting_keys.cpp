/*
 * Picks a counting key for each big table of a schema. The first query names the tables estimated
 * at the threshold or more. Only when there are some does the second read each column of each
 * unique index, tallied per table and index into IndexSeen records. A last pass keeps, per table,
 * one usable one-column index, with PRIMARY ahead of the rest.
 */
#include "catalog/counting_keys.h"

#include <set>
#include <string_view>

namespace tablegrowth {

namespace {

constexpr std::string_view kBigTables =
    "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ? AND "
    "TABLE_TYPE = 'BASE TABLE' AND TABLE_ROWS >= ?";

// Each column of each unique index, with whether it may hold NULL and its type; the indexes of
// one column are told by there being no second column.
constexpr std::string_view kUniqueColumns =
    "SELECT s.TABLE_NAME, s.INDEX_NAME, s.SEQ_IN_INDEX, s.COLUMN_NAME, c.IS_NULLABLE, "
    "c.DATA_TYPE, c.COLUMN_TYPE FROM INFORMATION_SCHEMA.STATISTICS s "
    "JOIN INFORMATION_SCHEMA.COLUMNS c ON c.TABLE_SCHEMA = s.TABLE_SCHEMA AND "
    "c.TABLE_NAME = s.TABLE_NAME AND c.COLUMN_NAME = s.COLUMN_NAME "
    "WHERE s.TABLE_SCHEMA = ? AND s.NON_UNIQUE = 0";

// Compares DATA_TYPE against the exact lowercase names listed. BIGINT UNSIGNED is refused since
// its values may pass the signed 64-bit range, while a smaller unsigned type still fits.
bool isCountingType(const std::string& dataType, const std::string& columnType) {
    static const std::set<std::string, std::less<>> kIntegers = {"tinyint", "smallint",
                                                                 "mediumint", "int", "bigint"};
    if (!kIntegers.contains(dataType)) return false;
    return !(dataType == "bigint" && columnType.find("unsigned") != std::string::npos);
}

// Built up one catalog row at a time: columns counts the rows of the index, and column and usable
// hold what the latest row said, so they describe the index only when columns ends at 1.
struct IndexSeen {
    std::string column;
    std::size_t columns = 0;
    bool usable = false;
};

}  // namespace

std::expected<std::map<std::string, std::string>, Error> countingKeys(
    Database& database, const std::string& schema, std::int64_t fromRows) {
    std::set<std::string> big;
    {
        auto rows = database.query(kBigTables, {schema, fromRows});
        if (!rows) return std::unexpected(rows.error());
        for (;;) {
            const auto more = rows->next();
            if (!more) return std::unexpected(more.error());
            if (!*more) break;
            auto name = rows->text(0);
            if (!name) return std::unexpected(name.error());
            big.insert(std::move(*name));
        }
    }
    std::map<std::string, std::map<std::string, IndexSeen>> indexes;  // by table, then index
    // With no big table there is no key to find, so the join over the catalog is not run.
    if (!big.empty()) {
        auto rows = database.query(kUniqueColumns, {schema});
        if (!rows) return std::unexpected(rows.error());
        for (;;) {
            const auto more = rows->next();
            if (!more) return std::unexpected(more.error());
            if (!*more) break;
            std::string texts[7];
            for (std::size_t i = 0; i < 7; ++i) {
                // SEQ_IN_INDEX is not read and texts[2] stays empty: the count of rows alone tells
                // one-column indexes.
                if (i == 2) continue;
                auto text = rows->text(i);
                if (!text) return std::unexpected(text.error());
                texts[i] = std::move(*text);
            }
            if (!big.contains(texts[0])) continue;
            IndexSeen& index = indexes[texts[0]][texts[1]];
            ++index.columns;
            index.column = texts[3];
            index.usable = texts[4] == "NO" && isCountingType(texts[5], texts[6]);
        }
    }
    std::map<std::string, std::string> keys;
    for (const auto& [table, seen] : indexes) {
        const IndexSeen* chosen = nullptr;
        // Indexes come in name order, so without a usable PRIMARY the first usable name wins: of
        // a_id and b_id, a_id. A two-column PRIMARY is passed over by the count check.
        for (const auto& [name, index] : seen) {
            if (index.columns != 1 || !index.usable) continue;
            // The primary key first: its order is the table's own on InnoDB.
            if (!chosen || name == "PRIMARY") chosen = &index;
            if (name == "PRIMARY") break;
        }
        if (chosen) keys.emplace(table, chosen->column);
    }
    return keys;
}

}  // namespace tablegrowth
