/*
 * Builds a schema's History from growth records in a single pass, then answers lookups on the
 * result. HistoryBuilder::add keeps, per table, one Entry per in-window day, and on a clash the
 * highest id wins. It also keeps the latest record before the window. finish then copies those
 * entries into TableHistory values sorted by day, which recordOn's binary search and
 * previousRecord rely on.
 */
#include "report/history.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

namespace tablegrowth {

std::string dateText(Day day) {
    const std::chrono::year_month_day date(day);
    // Sixteen bytes hold the ten-character date and its terminator, even with a five-digit year.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// With in-window days 3rd, 5th and 7th, this returns the 5th. With only the 7th, it falls back to
// the record before the window, if there is one.
std::optional<DayCount> previousRecord(const TableHistory& table) {
    if (table.days.size() >= 2) return *std::prev(table.days.end(), 2);
    return table.before;
}

// Binary search; correct only because days is ascending and has at most one entry per day.
const DayCount* recordOn(const TableHistory& table, Day day) {
    const auto found =
        std::lower_bound(table.days.begin(), table.days.end(), day,
                         [](const DayCount& record, Day d) { return record.day < d; });
    return found != table.days.end() && found->day == day ? &*found : nullptr;
}

HistoryBuilder::HistoryBuilder(std::string schema, Day firstDay, Day lastDay)
    : schema_(std::move(schema)), firstDay_(firstDay), lastDay_(lastDay) {}

void HistoryBuilder::add(const GrowthRecord& record) {
    if (record.schema != schema_) {
        ++otherSchemasRecords_;
        return;
    }
    const Day day = record.day;
    // Records after the window are dropped without being counted.
    if (day > lastDay_) return;
    // This creates the table even for a record before the window; finish drops tables that end
    // with no in-window days.
    Table& table = tables_[record.name];
    const Entry entry{day, record.id, record.count, record.storedAt};
    if (day < firstDay_) {
        // The latest day wins, and on one day the highest id.
        if (!table.before || day > table.before->day ||
            (day == table.before->day && record.id > table.before->id))
            table.before = entry;
        return;
    }
    // newestId starts at -1, so the first in-window record with a non-negative id sets the schema
    // and comment. Records before the window never do.
    if (record.id > table.newestId) {
        table.newestId = record.id;
        table.schema = record.schema;
        table.comment = record.comment;
    }
    // Records mostly come in the order they were stored, each day after the one before.
    if (table.days.empty() || table.days.back().day < day) {
        table.days.push_back(entry);
    } else {
        const auto at = std::lower_bound(table.days.begin(), table.days.end(), day,
                                         [](const Entry& kept, Day d) { return kept.day < d; });
        // A new day is inserted at its sorted position. On an existing day, a record with an equal
        // or lower id is ignored.
        if (at == table.days.end() || at->day != day) table.days.insert(at, entry);
        else if (record.id > at->id) *at = entry;
    }
    // Only in-window records are counted here.
    if (record.storedAt > newestRecordAt_) newestRecordAt_ = record.storedAt;
}

bool HistoryBuilder::needsRecordsBefore() const {
    for (const auto& [name, table] : tables_) {
        // This is true if a table starts after the window's first day or has a single in-window
        // day.
        if (!table.days.empty() &&
            (table.days.front().day != firstDay_ || table.days.size() == 1))
            return true;
    }
    return false;
}

History HistoryBuilder::finish() {
    History history;
    history.schema = schema_;
    history.firstDay = firstDay_;
    history.lastDay = lastDay_;
    history.newestRecordAt = newestRecordAt_;
    history.otherSchemasRecords = otherSchemasRecords_;
    for (const auto& [name, table] : tables_) {
        // This is set even by tables recorded only before the window, which the loop below leaves
        // out.
        if (table.before) history.hasRecordsBefore = true;
    }
    std::set<Day> days;
    for (auto& [name, table] : tables_) {
        if (table.days.empty()) continue;
        TableHistory& kept = history.tables[name];
        kept.schema = std::move(table.schema);
        kept.name = name;
        kept.comment = std::move(table.comment);
        if (table.before)
            kept.before = DayCount{table.before->day, table.before->count, table.before->storedAt};
        kept.days.reserve(table.days.size());
        for (const Entry& entry : table.days) {
            kept.days.push_back(DayCount{entry.day, entry.count, entry.storedAt});
            days.insert(entry.day);
        }
        // Each table's records leave the builder as they enter the history: the two are
        // never both whole.
        std::vector<Entry>().swap(table.days);
    }
    // The set has already deduplicated and sorted the days of every kept table.
    history.censusDays.assign(days.begin(), days.end());
    return history;
}

}  // namespace tablegrowth
