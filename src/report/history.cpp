#include "report/history.h"

#include <cstdio>
#include <iterator>
#include <set>

namespace tablegrowth {

std::string dateText(Day day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<DayCount> previousRecord(const TableHistory& table) {
    if (table.counts.size() >= 2) {
        const auto previous = std::prev(table.counts.end(), 2);
        return DayCount{previous->first, previous->second, table.storedAt.at(previous->first)};
    }
    return table.before;
}

HistoryBuilder::HistoryBuilder(std::string schema, Day firstDay, Day lastDay)
    : schema_(std::move(schema)), firstDay_(firstDay), lastDay_(lastDay) {}

void HistoryBuilder::add(const GrowthRecord& record) {
    if (record.schema != schema_) {
        ++otherSchemasRecords_;
        return;
    }
    const Day day = record.day;
    if (day > lastDay_) return;
    Table& table = tables_[record.name];
    if (day < firstDay_) {
        // The latest day wins, and on one day the highest id.
        if (!table.before || day > table.beforeDay ||
            (day == table.beforeDay && record.id > table.before->id)) {
            table.before = Entry{record.id, record.count, record.storedAt};
            table.beforeDay = day;
        }
        return;
    }
    if (record.id > table.newestId) {
        table.newestId = record.id;
        table.schema = record.schema;
        table.comment = record.comment;
    }
    const Entry entry{record.id, record.count, record.storedAt};
    auto [kept, added] = table.days.try_emplace(day, entry);
    if (!added && record.id > kept->second.id) kept->second = entry;
    if (record.storedAt > newestRecordAt_) newestRecordAt_ = record.storedAt;
}

bool HistoryBuilder::needsRecordsBefore() const {
    for (const auto& [name, table] : tables_) {
        if (!table.days.empty() && (!table.days.contains(firstDay_) || table.days.size() == 1))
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
            kept.before = DayCount{table.beforeDay, table.before->count, table.before->storedAt};
        for (const auto& [day, entry] : table.days) {
            kept.counts[day] = entry.count;
            kept.storedAt[day] = entry.storedAt;
            days.insert(day);
        }
    }
    history.censusDays.assign(days.begin(), days.end());
    return history;
}

}  // namespace tablegrowth
