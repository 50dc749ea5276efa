#pragma once

// The growth records of a window of days, as the report reads them back from `datastat`.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datastat/day_key.h"
#include "datastat/growth_table.h"

namespace tablegrowth {

/// `day` as the report shows it: "2026-12-16".
std::string dateText(Day day);

/// One table's counts: per day, the count of that day's last record.
struct TableHistory {
    std::string schema;
    std::string name;
    std::string comment;  ///< from its newest record
    std::map<Day, std::int64_t> counts;
};

/// The records of a window, reduced to one count per table and day.
struct History {
    Day firstDay{};  ///< the window: firstDay to lastDay, both included
    Day lastDay{};
    std::vector<Day> censusDays;                 ///< days of the window with records, ascending
    std::map<std::string, TableHistory> tables;  ///< by name, byte order
    std::int64_t newestRecordAt = 0;             ///< `_time` of the newest record, Unix seconds
};

/// Builds a History from records given in any order, in one pass: per table and day the
/// record with the highest id wins. Memory grows with tables × days, not with records.
class HistoryBuilder {
public:
    HistoryBuilder(Day firstDay, Day lastDay);

    /// Takes one record; records outside the window or with a bad day key are left out.
    void add(const GrowthRecord& record);

    /// The history of what was added.
    History finish();

private:
    struct Entry {
        std::int64_t id;
        std::int64_t count;
    };
    struct Table {
        std::string schema;
        std::string comment;
        std::int64_t newestId = -1;
        std::map<Day, Entry> days;
    };
    Day firstDay_;
    Day lastDay_;
    std::map<std::string, Table> tables_;
    std::int64_t newestRecordAt_ = 0;
};

}  // namespace tablegrowth
