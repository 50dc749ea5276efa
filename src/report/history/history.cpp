#include "report/history/history.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace tablegrowth {

std::optional<DayCount> previousRecord(const TableHistory& table) {
    if (table.days.size() >= 2) return *std::prev(table.days.end(), 2);
    return table.before;
}

const DayCount* recordOn(const TableHistory& table, Day day) {
    const auto found =
        std::lower_bound(table.days.begin(), table.days.end(), day,
                         [](const DayCount& record, Day d) { return record.day < d; });
    return found != table.days.end() && found->day == day ? &*found : nullptr;
}

HistoryBuilder::HistoryBuilder(std::string schema, Day firstDay, Day lastDay,
                               HistoryLimits limits)
    : schema_(std::move(schema)), firstDay_(firstDay), lastDay_(lastDay), limits_(limits) {}

bool HistoryBuilder::isKept(const std::string& name) const {
    return !limits_.tablesNow || limits_.tablesNow->contains(name) || goneNames_.contains(name);
}

bool HistoryBuilder::keeps(const std::string& name) {
    if (isKept(name)) return true;
    // The first names by name are kept, whatever order they come in: a later name that sorts
    // before the last one kept takes its place. One left out never comes back (it sorts after
    // every name kept from then on).
    if (goneNames_.size() >= limits_.mostGoneNames) {
        if (goneNames_.empty() || !(name < *goneNames_.rbegin())) {
            leaveOut(name);
            return false;
        }
        const auto last = std::prev(goneNames_.end());
        leaveOut(*last);
        tables_.erase(*last);
        goneNames_.erase(last);
    }
    goneNames_.insert(name);
    return true;
}

void HistoryBuilder::leaveOut(const std::string& name) {
    leftOutNames_.push_back(std::hash<std::string>{}(name));
    // Made unique now and then: their memory grows with the names, not with their records.
    if (leftOutNames_.size() >= 2 * leftOutUnique_ + 1024) {
        std::sort(leftOutNames_.begin(), leftOutNames_.end());
        leftOutNames_.erase(std::unique(leftOutNames_.begin(), leftOutNames_.end()),
                            leftOutNames_.end());
        leftOutUnique_ = leftOutNames_.size();
    }
}

void HistoryBuilder::add(const GrowthRecord& record) {
    if (record.schema != schema_) {
        ++otherSchemasRecords_;
        return;
    }
    // A time no census can have stored yet (a row laid by hand, a server's clock far ahead)
    // would pass for the newest census for ever: its count is kept, its time is not.
    const bool future = record.storedAt > limits_.storedNoLaterThan;
    if (future) {
        ++futureRecords_;
        if (record.storedAt > latestFutureAt_) {
            latestFutureAt_ = record.storedAt;
            latestFutureName_ = record.name;
        }
    }
    const Day day = record.day;
    if (day > lastDay_) return;
    // Before the window a record only tells where a table of the window starts: a gone name
    // without records in the window (a table dropped long ago) takes no place and counts for
    // nothing.
    if (day < firstDay_ ? !isKept(record.name) : !keeps(record.name)) return;
    Table& table = tables_[record.name];
    const Entry entry{day, record.id, record.count, record.storedAt};
    if (day < firstDay_) {
        // The latest day wins, and on one day the highest id.
        if (!table.before || day > table.before->day ||
            (day == table.before->day && record.id > table.before->id))
            table.before = entry;
        return;
    }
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
        if (at == table.days.end() || at->day != day) table.days.insert(at, entry);
        else if (record.id > at->id) *at = entry;
    }
    if (!future && record.storedAt > newestRecordAt_) newestRecordAt_ = record.storedAt;
}

bool HistoryBuilder::needsRecordsBefore() const {
    for (const auto& [name, table] : tables_) {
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
    history.futureRecords = futureRecords_;
    history.latestFutureName = latestFutureName_;
    history.latestFutureAt = latestFutureAt_;
    std::sort(leftOutNames_.begin(), leftOutNames_.end());
    history.goneNamesLeftOut = static_cast<std::size_t>(
        std::unique(leftOutNames_.begin(), leftOutNames_.end()) - leftOutNames_.begin());
    std::vector<std::uint64_t>().swap(leftOutNames_);
    for (const auto& [name, table] : tables_) {
        if (table.before) history.hasRecordsBefore = true;
    }
    std::set<Day> days;
    // Each table leaves the builder as it enters the history, in name order (each placed at
    // the end): the two are never both whole.
    while (!tables_.empty()) {
        auto node = tables_.extract(tables_.begin());
        Table& table = node.mapped();
        if (table.days.empty()) continue;
        TableHistory kept;
        kept.schema = std::move(table.schema);
        kept.name = node.key();
        kept.comment = std::move(table.comment);
        if (table.before)
            kept.before = DayCount{table.before->day, table.before->count, table.before->storedAt};
        kept.days.reserve(table.days.size());
        for (const Entry& entry : table.days) {
            kept.days.push_back(DayCount{entry.day, entry.count, entry.storedAt});
            days.insert(entry.day);
        }
        history.tables.emplace_hint(history.tables.end(), std::move(node.key()), std::move(kept));
    }
    history.censusDays.assign(days.begin(), days.end());
    return history;
}

}  // namespace tablegrowth
