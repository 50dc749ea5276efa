#include "datastat/growth_table.h"

#include "common/utf8.h"

namespace tablegrowth {

namespace {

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

constexpr std::string_view kInsertRecord =
    "INSERT INTO `datastat` (_catalog, _name, _comment, _count, _inccount, _intday) "
    "VALUES (?, ?, ?, ?, ?, ?);";
constexpr std::string_view kInsertRecordAt =
    "INSERT INTO `datastat` (_catalog, _name, _comment, _count, _inccount, _intday, _time) "
    "VALUES (?, ?, ?, ?, ?, ?, FROM_UNIXTIME(?));";

// The name is compared as bytes: under the column's case- and accent-insensitive collation
// DISTINCT folds "cafe" and "café" (or "CaseT" and "caset") into one row when their counts
// are equal, and the other name would find no count.
constexpr std::string_view kReadDayCounts =
    "SELECT DISTINCT CAST(`_name` AS BINARY) AS `_name`, `_count`, `_intday` FROM `datastat` "
    "WHERE `_intday` = ?;";
enum DayCountsColumn : std::size_t { kDayCountsName, kDayCountsCount };

// A DATETIME as Unix seconds, read as the session's time zone places it, as UNIX_TIMESTAMP
// does; 0 for NULL. Past the server's TIMESTAMP range (2038-01-19) UNIX_TIMESTAMP gives NULL
// (MariaDB) or 0 (MySQL), and the newest record would look as old as 1970: such a time is
// converted as the same wall time 28 years (or a multiple) earlier, which falls on the same
// weekday and so under the same daylight-saving rule, plus the seconds between the two.
#define TABLEGROWTH_UNIX_SECONDS(column)                                                      \
    "COALESCE(IF(" column " < '2038-01-01', UNIX_TIMESTAMP(" column "), "                     \
    "UNIX_TIMESTAMP(" column " - INTERVAL 28 * CEIL((YEAR(" column ") - 2037) / 28) YEAR) + " \
    "TIMESTAMPDIFF(SECOND, " column " - INTERVAL 28 * CEIL((YEAR(" column ") - 2037) / 28) "  \
    "YEAR, " column ")), 0)"

#define TABLEGROWTH_RECORD_COLUMNS                                               \
    "`_id`, `_catalog`, `_name`, `_comment`, `_count`, `_inccount`, `_intday`, " \
    TABLEGROWTH_UNIX_SECONDS("`_time`")

constexpr std::string_view kReadRecords =
    "SELECT " TABLEGROWTH_RECORD_COLUMNS " FROM `datastat` WHERE `_intday` BETWEEN ? AND ?";

// A table's last record is that of its latest day, the highest `_id` of that day, found in one
// pass over the table: the pair taken as one exact decimal number, the day (made positive)
// above 10^20 and the id (made positive) below, so that every value the columns can hold
// keeps its order (a BIGINT id too, and a negative one, as a table changed by hand may hold);
// the records are then fetched by their key. Names are grouped as bytes, as the census tells
// them apart.
#define TABLEGROWTH_DAY_AND_ID                                                          \
    "(CAST(`_intday` AS DECIMAL(40)) + 2147483648) * 100000000000000000000 + `_id` + " \
    "50000000000000000000"
constexpr std::string_view kReadLastRecordsBefore =
    "SELECT " TABLEGROWTH_RECORD_COLUMNS " FROM (SELECT MOD(MAX(" TABLEGROWTH_DAY_AND_ID
    "), 100000000000000000000) - 50000000000000000000 AS `last` FROM `datastat` "
    "WHERE `_catalog` = ? AND `_intday` < ? GROUP BY CAST(`_name` AS BINARY)) AS `lasts` "
    "JOIN `datastat` ON `_id` = `lasts`.`last`";
#undef TABLEGROWTH_DAY_AND_ID
#undef TABLEGROWTH_RECORD_COLUMNS

// Compared as Unix seconds: FROM_UNIXTIME, like UNIX_TIMESTAMP, ends in 2038.
constexpr std::string_view kReadNewestRecordTime =
    "SELECT COALESCE(MAX(`seconds`), 0) FROM (SELECT " TABLEGROWTH_UNIX_SECONDS("`_time`")
    " AS `seconds` FROM `datastat` WHERE `_catalog` = ?) AS `times` WHERE `seconds` <= ?";
#undef TABLEGROWTH_UNIX_SECONDS

// The columns of both, by position, and how a failure names them.
enum RecordColumn : std::size_t {
    kRecordId,
    kRecordSchema,
    kRecordName,
    kRecordComment,
    kRecordCount,
    kRecordGrowth,
    kRecordDay,
    kRecordStoredAt,
};
constexpr const char* kRecordColumnNames[] = {"_id",    "_catalog",  "_name",   "_comment",
                                              "_count", "_inccount", "_intday", "_time"};

constexpr size_t kCommentCharacters = 64;

// The current row of kReadRecords; nullopt when its `_intday` names no day.
std::expected<std::optional<GrowthRecord>, Error> recordOf(const Rows& rows) {
    GrowthRecord record;
    // A table made by hand may hold NULLs the tool's own never does.
    for (std::size_t column = kRecordSchema; column <= kRecordDay; ++column) {
        if (rows.isNull(column))
            return std::unexpected(Error{"the datastat record with _id " +
                                         rows.text(kRecordId).value_or("?") + " has no " +
                                         kRecordColumnNames[column] + " (NULL)"});
    }
    for (const auto& [column, value] : {std::pair{kRecordId, &record.id},
                                        {kRecordCount, &record.count},
                                        {kRecordGrowth, &record.growth},
                                        {kRecordStoredAt, &record.storedAt}}) {
        auto number = rows.integer(column);
        if (!number) return std::unexpected(number.error());
        *value = *number;
    }
    for (const auto& [column, value] : {std::pair{kRecordSchema, &record.schema},
                                        {kRecordName, &record.name},
                                        {kRecordComment, &record.comment}}) {
        auto text = rows.text(column);
        if (!text) return std::unexpected(text.error());
        *value = std::move(*text);
    }
    auto key = rows.integer(kRecordDay);
    if (!key) return std::unexpected(key.error());
    const std::optional<Day> day = dayOfKey(*key);
    if (!day) return std::nullopt;
    record.day = *day;
    return record;
}

}  // namespace

void ensureGrowthTable(Database& database) {
    (void)database.execute(kCreateTable);
}

std::expected<void, Error> insertRecord(Database& database, const GrowthRecord& record) {
    std::vector<BoundValue> values = {record.schema, record.name, storableComment(record.comment),
                                      record.count,  record.growth, dayKeyOf(record.day)};
    if (record.storedAt == 0) return database.execute(kInsertRecord, values);
    values.emplace_back(record.storedAt);
    return database.execute(kInsertRecordAt, values);
}

std::expected<DayCounts, Error> readDayCounts(Database& database, const std::string& dayKey) {
    auto rows = database.query(kReadDayCounts, {dayKey});
    if (!rows) return std::unexpected(rows.error());
    DayCounts counts;
    for (;;) {
        auto more = rows->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto name = rows->text(kDayCountsName);
        if (!name) return std::unexpected(name.error());
        auto count = rows->integer(kDayCountsCount);
        if (!count) return std::unexpected(count.error());
        counts.add(*name, *count);
    }
    counts.seal();
    return counts;
}

namespace {

std::expected<void, Error> forEachRecord(Database& database, std::string_view sql,
                                         const std::vector<BoundValue>& values,
                                         const std::function<void(GrowthRecord&&)>& take) {
    auto rows = database.query(sql, values);
    if (!rows) return std::unexpected(rows.error());
    for (;;) {
        auto more = rows->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        auto record = recordOf(*rows);
        if (!record) return std::unexpected(record.error());
        if (*record) take(std::move(**record));
    }
}

}  // namespace

std::expected<void, Error> readRecords(Database& database, Day firstDay, Day lastDay,
                                       const std::function<void(GrowthRecord&&)>& take) {
    return forEachRecord(database, kReadRecords, {dayKeyNumber(firstDay), dayKeyNumber(lastDay)},
                         take);
}

std::expected<void, Error> readLastRecordsBefore(Database& database, const std::string& schema,
                                                 Day day,
                                                 const std::function<void(GrowthRecord&&)>& take) {
    return forEachRecord(database, kReadLastRecordsBefore, {schema, dayKeyNumber(day)}, take);
}

std::expected<std::int64_t, Error> readNewestRecordTime(Database& database,
                                                        const std::string& schema,
                                                        std::int64_t notAfter) {
    auto rows = database.query(kReadNewestRecordTime, {schema, notAfter});
    if (!rows) return std::unexpected(rows.error());
    auto found = rows->next();
    if (!found) return std::unexpected(found.error());
    if (!*found) return 0;
    auto seconds = rows->integer(0);
    if (!seconds) return std::unexpected(seconds.error());
    rows->close();
    return *seconds;
}

std::string storableComment(std::string_view comment) {
    std::string stored;
    size_t characters = 0;
    walkUtf8(
        comment,
        [&](std::string_view bytes, char32_t codepoint) {
            if (characters++ >= kCommentCharacters) return;
            // Outside the Basic Multilingual Plane: what a utf8 column stores in its place.
            if (codepoint > 0xFFFF) stored += '?';
            else stored += bytes;
        },
        [&](unsigned char) {
            if (characters++ < kCommentCharacters) stored += '?';
        });
    return stored;
}

}  // namespace tablegrowth
