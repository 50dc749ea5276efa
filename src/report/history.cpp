#include "report/history.h"

#include <cstdio>
#include <set>

namespace tablegrowth {

std::string dateText(Day day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

HistoryBuilder::HistoryBuilder(Day firstDay, Day lastDay)
    : firstDay_(firstDay), lastDay_(lastDay) {}

void HistoryBuilder::add(const GrowthRecord& record) {
    const std::optional<Day> day = dayOfKey(record.dayKey);
    if (!day || *day < firstDay_ || *day > lastDay_) return;
    Table& table = tables_[record.name];
    if (record.id > table.newestId) {
        table.newestId = record.id;
        table.schema = record.schema;
        table.comment = record.comment;
    }
    auto [entry, added] = table.days.try_emplace(*day, Entry{record.id, record.count});
    if (!added && record.id > entry->second.id) entry->second = Entry{record.id, record.count};
    if (record.storedAt > newestRecordAt_) newestRecordAt_ = record.storedAt;
}

History HistoryBuilder::finish() {
    History history;
    history.firstDay = firstDay_;
    history.lastDay = lastDay_;
    history.newestRecordAt = newestRecordAt_;
    std::set<Day> days;
    for (auto& [name, table] : tables_) {
        TableHistory& kept = history.tables[name];
        kept.schema = std::move(table.schema);
        kept.name = name;
        kept.comment = std::move(table.comment);
        for (const auto& [day, entry] : table.days) {
            kept.counts[day] = entry.count;
            days.insert(day);
        }
    }
    history.censusDays.assign(days.begin(), days.end());
    return history;
}

}  // namespace tablegrowth
