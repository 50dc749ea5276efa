/*
 * Keeps the growth table `datastat` in the counted schema: it creates the table, reads one day's
 * counts into a sealed YesterdayCounts, and inserts one record per counted table. The calls go in
 * that order: ensureGrowthTable, then loadYesterdayCounts with yesterday's key, then recordTable
 * for each table with today's key. recordTable only reads the counts, looking a table's name up to
 * derive its growth. growthSince and storableComment shape the inserted values so the numbers
 * cannot wrap and the comment fits the `_comment` column.
 */
#include "statistics/growth_table.h"

#include <limits>

#include "console/output.h"

namespace tablegrowth {

namespace {

// The utf8 character set declared here is why storableComment replaces four-byte characters, and
// `_comment varchar(64)` is why it stops at 64 characters.
constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS datastat (\n"
    "  _id int(11) NOT NULL AUTO_INCREMENT COMMENT '[主键]自增',\n"
    "  _catalog varchar(64) NOT NULL DEFAULT '' COMMENT '[所属database]',\n"
    "  _name varchar(64) NOT NULL DEFAULT '' COMMENT '[表名称]',\n"
    "  _comment varchar(64) NOT NULL DEFAULT '' COMMENT '[表描述]',\n"
    "  _count int(11) NOT NULL DEFAULT '0' COMMENT '[数据总量]',\n"
    "  _inccount int(11) NOT NULL DEFAULT '0' COMMENT '[数据增长量]',\n"
    "  _intday int(11) NOT NULL DEFAULT '0' COMMENT '[统计日期]',\n"
    "  _time datetime DEFAULT CURRENT_TIMESTAMP COMMENT '[入库时间]',\n"
    "  PRIMARY KEY (_id)\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8 COMMENT='数据增长记录'";

// The name is compared as bytes: under the column's case- and accent-insensitive collation
// DISTINCT folds "cafe" and "café" (or "CaseT" and "caset") into one row when their counts
// are equal, and the other name would find no yesterday.
constexpr std::string_view kLoadCounts =
    "SELECT DISTINCT CAST(`_name` AS BINARY) AS `_name`, `_count`, `_intday` FROM `datastat` "
    "WHERE `_intday` = ?;";

// The six placeholders are bound in recordTable in this column order; `_id` and `_time` take their
// column defaults.
constexpr std::string_view kInsertRecord =
    "INSERT INTO `datastat` (_catalog, _name, _comment, _count, _inccount, _intday) "
    "VALUES (?, ?, ?, ?, ?, ?);";

// Counted in characters, as varchar(64) measures them, not in bytes.
constexpr size_t kCommentCharacters = 64;

// The length of the UTF-8 sequence that starts with `lead`, or 0 when `lead` cannot start one.
size_t sequenceLength(unsigned char lead) {
    // Lead bytes 0x80..0xC1 and 0xF5..0xFF give 0, so continuation bytes, 0xC0, 0xC1 and leads
    // above 0xF4 are each treated as a byte that is not UTF-8.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

void ensureGrowthTable(Database& database) {
    (void)database.execute(kCreateTable);
}

std::string countsLine(const YesterdayCounts& counts) {
    std::string line = "map[";
    bool first = true;
    // The `first` flag puts a space only between entries: {a:6, items:5} gives "map[a:6 items:5]".
    counts.forEach([&](std::string_view name, std::int64_t count) {
        if (!first) line += ' ';
        first = false;
        line += name;
        line += ':';
        line += std::to_string(count);
    });
    line += "]\n";
    return line;
}

std::expected<YesterdayCounts, Error> loadYesterdayCounts(Database& database,
                                                          const std::string& yesterdayKey) {
    // The key is bound as a parameter and compared with the integer `_intday`.
    auto rows = database.query(kLoadCounts, {yesterdayKey});
    if (!rows) return std::unexpected(rows.error());
    YesterdayCounts counts;
    for (;;) {
        auto more = rows->next();
        if (!more) return std::unexpected(more.error());
        // A false result means the rows are used up. An error on any row abandons the counts
        // before anything is printed.
        if (!*more) break;
        auto name = rows->text(0);
        if (!name) return std::unexpected(name.error());
        auto count = rows->integer(1);
        if (!count) return std::unexpected(count.error());
        counts.add(*name, *count);
    }
    // Sealed once every row has been added, before the counts are printed or handed back for
    // lookups.
    counts.seal();
    writeText(Stream::Out, countsLine(counts));
    return counts;
}

std::expected<void, Error> recordTable(Database& database, const GrowthRecord& record,
                                       const YesterdayCounts& yesterday,
                                       const std::string& todayKey) {
    // A name with no record yesterday grows by its whole count: 7 rows and no record give 7, while
    // 12 rows after 10 give 2.
    const std::int64_t growth = growthSince(record.count, yesterday.find(record.name).value_or(0));
    return database.execute(
        kInsertRecord, {record.schema, record.name, storableComment(record.comment), record.count,
                        growth, todayKey});
}

std::int64_t growthSince(std::int64_t count, std::int64_t yesterdayCount) {
    std::int64_t growth = 0;
    // On overflow the builtin returns true, and the result saturates toward the side the true
    // difference lies on: kMax minus kMin gives kMax, and kMin minus 1 gives kMin.
    if (!__builtin_sub_overflow(count, yesterdayCount, &growth)) return growth;
    // Only counts far beyond what the table's columns hold get here; the server refuses them.
    return yesterdayCount < 0 ? std::numeric_limits<std::int64_t>::max()
                              : std::numeric_limits<std::int64_t>::min();
}

std::string storableComment(std::string_view comment) {
    std::string stored;
    size_t characters = 0;
    // Each pass takes one character or one bad byte and counts it as one, so the loop stops after
    // 64 of them even when bytes remain.
    for (size_t i = 0; i < comment.size() && characters < kCommentCharacters; ++characters) {
        const auto lead = static_cast<unsigned char>(comment[i]);
        size_t length = sequenceLength(lead);
        for (size_t k = 1; length > 0 && k < length; ++k) {
            if (i + k >= comment.size() ||
                !isContinuation(static_cast<unsigned char>(comment[i + k])))
                length = 0;
        }
        if (length == 0) {
            stored += '?';
            ++i;
        } else if (length == 4) {
            // Outside the Basic Multilingual Plane: what a utf8 column stores in its place.
            stored += '?';
            // The whole four-byte character is skipped and counts once, so 63 letters followed by
            // two emoji give the 63 letters and a single "?".
            i += 4;
        } else {
            stored.append(comment.substr(i, length));
            i += length;
        }
    }
    return stored;
}

}  // namespace tablegrowth
