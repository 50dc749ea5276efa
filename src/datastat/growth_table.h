#pragma once

// The table `datastat`, kept in the counted schema itself: one growth record per table and
// census run, and the tool's only memory between runs. Its layout, its statements and the
// record type live here alone; the census writes through this file and the report reads
// through it.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "datastat/day_counts.h"
#include "datastat/day_key.h"
#include "mysql/database.h"

namespace tablegrowth {

/// The table the census keeps its records in, in the counted schema itself.
inline constexpr std::string_view kRecordTable = "datastat";

/// The most rows a growth record holds: `_count` is a 32-bit signed integer, and a census
/// stops at a table past it.
inline constexpr std::int64_t kMostRecordedRows = 2147483647;

/// One growth record: a row of `datastat`. Build it with designated initialisers.
struct GrowthRecord {
    std::int64_t id = 0;        ///< `_id`, given by the server: a later record has a higher one
    std::string schema{};       ///< `_catalog`: the schema of the counted table
    std::string name{};         ///< `_name`
    std::string comment{};      ///< `_comment`
    std::int64_t count = 0;     ///< `_count`: the table's rows at that census
    std::int64_t growth = 0;    ///< `_inccount`: count minus the previous day's count
    Day day{};                  ///< `_intday`: the day whose key it is filed under
    std::int64_t storedAt = 0;  ///< `_time` as Unix seconds, 0 when unknown (see insertRecord)
};

/// Creates `datastat` in the handle's schema unless a table of that name exists. The outcome
/// is ignored on purpose: a login that may not create tables still works where the table
/// exists, and where it does not, the next read reports it.
void ensureGrowthTable(Database& database);

/// Inserts `record` (all but `id`, which the server gives) under its day's key, bound as text
/// ("090105"), its comment cut to what the column holds (storableComment). A `storedAt` of 0
/// leaves `_time` to the server (the moment of the insert), as the census does; another sets
/// it to that moment, as the session's time zone shows it (within the server's TIMESTAMP
/// range: a record laid down for another day). Fails as the handle does; the server refuses a
/// count beyond the column's 32 bits.
[[nodiscard]] std::expected<void, Error> insertRecord(Database& database,
                                                      const GrowthRecord& record);

/// The counts filed under `dayKey` ("090105"), by table name: a later row for a name replaces
/// an earlier one, and names are told apart byte by byte. Fails when the query or a row fails
/// ("Error 1146 (42S02): Table 'shop.datastat' doesn't exist" where there is no table).
[[nodiscard]] std::expected<DayCounts, Error> readDayCounts(Database& database,
                                                            const std::string& dayKey);

/// Hands each record filed under `firstDay` to `lastDay` (both included) to `take`, in the
/// server's order (no order is asked for), streamed: never all in memory. A record whose
/// `_intday` names no day (month 13: only a hand-made one can) is left out. Only reads. Fails
/// when the query or a row fails; isMissingTable tells a schema without `datastat`. A NULL
/// where a record must hold a value names the record: "the datastat record with _id 17 has
/// no _count (NULL)".
[[nodiscard]] std::expected<void, Error> readRecords(
    Database& database, Day firstDay, Day lastDay, const std::function<void(GrowthRecord&&)>& take);

/// Hands to `take`, for each table of `schema` recorded before `day`, its last such record
/// (of its latest day key, the highest `_id` of that day), tables told apart byte by byte.
/// Only reads; fails as readRecords.
[[nodiscard]] std::expected<void, Error> readLastRecordsBefore(
    Database& database, const std::string& schema, Day day,
    const std::function<void(GrowthRecord&&)>& take);

/// The latest `_time` of the records of `schema` that is no later than `notAfter` (Unix
/// seconds), as Unix seconds; 0 when it has none. Only reads (one pass over the table).
[[nodiscard]] std::expected<std::int64_t, Error> readNewestRecordTime(Database& database,
                                                                      const std::string& schema,
                                                                      std::int64_t notAfter);

/// A table comment as `_comment` can hold it: its first 64 characters (never half of one),
/// with every character outside the Basic Multilingual Plane, which the table's character
/// set cannot store, replaced by "?". Bytes that are not UTF-8 count as one "?" each.
std::string storableComment(std::string_view comment);

}  // namespace tablegrowth
