/*
 * Reads yesterday's counts from the store and prints them as one map line, then turns each counted
 * table into a GrowthRecord whose growth is its count minus yesterday's, saturated so that extreme
 * pairs never overflow.
 */
#include "census/recording.h"

#include "common/saturating.h"

namespace tablegrowth {

std::string countsLine(const DayCounts& counts, NameForm form) {
    std::string line = "map[";
    bool first = true;
    // Names come in the order forEach yields them, and `first` puts a space only between entries,
    // so an empty map prints "map[]".
    counts.forEach([&](std::string_view name, std::int64_t count) {
        if (!first) line += ' ';
        first = false;
        line += shownName(name, form);
        line += ':';
        line += std::to_string(count);
    });
    line += "]\n";
    return line;
}

std::expected<DayCounts, Error> loadYesterdayCounts(CensusStore& store,
                                                    const std::string& yesterdayKey,
                                                    NameForm form, const PrintLine& print) {
    auto counts = store.dayCounts(yesterdayKey);
    // Only a successful read prints; a failure's error is returned unchanged.
    if (counts) print(countsLine(*counts, form));
    return counts;
}

// A name absent yesterday counts as 0, so a new table's growth is its whole count.
GrowthRecord recordOf(const CountedTable& table, const DayCounts& yesterday, Day today) {
    return GrowthRecord{.schema = table.schema,
                        .name = table.name,
                        .comment = table.comment,
                        .count = table.count,
                        .growth = growthSince(table.count, yesterday.find(table.name).value_or(0)),
                        .day = today};
}

std::int64_t growthSince(std::int64_t count, std::int64_t yesterdayCount) {
    // Only counts far beyond what the table's columns hold saturate; the server refuses them.
    return saturatedDifference(count, yesterdayCount);
}

}  // namespace tablegrowth
