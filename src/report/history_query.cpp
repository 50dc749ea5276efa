#include "report/history_query.h"

#include <string>

namespace tablegrowth {

namespace {

constexpr std::string_view kReadRecords =
    "SELECT `_id`, `_catalog`, `_name`, `_comment`, `_count`, `_intday`, "
    "COALESCE(UNIX_TIMESTAMP(`_time`), 0) FROM `datastat` WHERE `_intday` BETWEEN ? AND ?";

constexpr unsigned kNoSuchTable = 1146;

std::int64_t keyNumber(Day day) {
    return std::stoll(keyOfDay(day));
}

// The current row of the query above.
std::expected<StoredRecord, Error> recordOf(const Rows& rows) {
    auto id = rows.integer(0);
    if (!id) return std::unexpected(id.error());
    auto schema = rows.text(1);
    if (!schema) return std::unexpected(schema.error());
    auto name = rows.text(2);
    if (!name) return std::unexpected(name.error());
    auto comment = rows.text(3);
    if (!comment) return std::unexpected(comment.error());
    auto count = rows.integer(4);
    if (!count) return std::unexpected(count.error());
    auto day = rows.integer(5);
    if (!day) return std::unexpected(day.error());
    auto storedAt = rows.integer(6);
    if (!storedAt) return std::unexpected(storedAt.error());
    return StoredRecord{*id,  std::move(*schema), std::move(*name), std::move(*comment), *count,
                        *day, *storedAt};
}

}  // namespace

std::expected<StoredHistory, Error> loadHistory(Database& database, Day firstDay, Day lastDay) {
    StoredHistory stored;
    auto rows = database.query(kReadRecords, {keyNumber(firstDay), keyNumber(lastDay)});
    if (!rows) {
        if (rows.error().serverCode != kNoSuchTable) return std::unexpected(rows.error());
        stored.tableExists = false;
        stored.history = HistoryBuilder(firstDay, lastDay).finish();
        return stored;
    }
    HistoryBuilder builder(firstDay, lastDay);
    for (;;) {
        auto more = rows->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto record = recordOf(*rows);
        if (!record) return std::unexpected(record.error());
        builder.add(*record);
    }
    stored.history = builder.finish();
    return stored;
}

}  // namespace tablegrowth
