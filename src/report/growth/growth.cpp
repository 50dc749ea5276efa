#include "report/growth/growth.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "datastat/growth_table.h"
#include "report/growth/capacity.h"

namespace tablegrowth {

bool isMarked(const TableGrowth& table) {
    return table.marks.any();
}

bool isUnchanged(const TableGrowth& table) {
    // A table the last census missed is as unchanged as its records say.
    return table.change == 0 && !table.marks.has(Mark::New) && !table.marks.has(Mark::Dropped);
}

namespace {

// Whether a table ranks before others of the same change: new, shrinking or dropped. A table
// the last census missed ranks by its recorded change alone: a census killed early must not
// fill the top with unchanged tables.
bool ranksFirst(const TableGrowth& table) {
    return table.marks.has(Mark::New) || table.marks.has(Mark::Shrinking) ||
           table.marks.has(Mark::Dropped);
}

}  // namespace

namespace {

// The size of a change, whichever its sign, without overflow at the lowest value.
std::uint64_t magnitude(std::int64_t change) {
    return change < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(change)
                      : static_cast<std::uint64_t>(change);
}

// Whether the catalog shows that `table` exists no more.
bool isDropped(const TableHistory& table, const History& history) {
    return history.tablesNow && !history.tablesNow->contains(table.name);
}

// The census day of the window before `day`, if there is one.
std::optional<Day> censusDayBefore(const History& history, Day day) {
    const auto after = std::lower_bound(history.censusDays.begin(), history.censusDays.end(), day);
    if (after == history.censusDays.begin()) return std::nullopt;
    return *std::prev(after);
}

// The census day of the window after `day`, if there is one.
std::optional<Day> censusDayAfter(const History& history, Day day) {
    const auto after = std::upper_bound(history.censusDays.begin(), history.censusDays.end(), day);
    if (after == history.censusDays.end()) return std::nullopt;
    return *after;
}

TableGrowth growthOf(const TableHistory& table, const History& history) {
    const Day firstCensus = history.censusDays.front();
    const Day lastCensus = history.censusDays.back();
    TableGrowth growth;
    growth.schema = table.schema;
    growth.name = table.name;
    growth.comment = table.comment;
    // Where the window starts: a record on its first day, else the last one before it, else
    // the table's first record in the window.
    DayCount start = table.days.front();
    if (start.day != history.firstDay && table.before) start = *table.before;
    DayCount last = table.days.back();
    // New: no record before the window, and first seen after its first census, or on a first
    // census that came after the window's first day while other tables have older records.
    const bool isNew = !table.before && (start.day > firstCensus ||
                                         (start.day != history.firstDay && history.hasRecordsBefore));
    if (isNew) growth.marks.add(Mark::New);
    if (isDropped(table, history)) {
        // Gone by the census after its last record, or by now where none came after.
        growth.droppedAfter = last.day;
        last = DayCount{censusDayAfter(history, last.day).value_or(history.lastDay), 0};
    } else if (last.day < lastCensus) {
        growth.notRecordedSince = last.day;
    }
    if (isNew) {
        // A new table grew from nothing, since the census before its first record (or the day
        // before it, where the window holds no earlier census): its rate is over its own days.
        start = DayCount{
            censusDayBefore(history, start.day).value_or(start.day - std::chrono::days(1)), 0};
    }
    growth.rowsBefore = start.count;
    growth.rowsNow = last.count;
    growth.change = saturatedDifference(last.count, start.count);
    const auto span = std::max<std::int64_t>(1, (last.day - start.day).count());
    growth.perDay = static_cast<double>(growth.change) / static_cast<double>(span);
    if (growth.rowsBefore != 0) {
        // Against the size of the start, so the sign is the change's even for negative counts.
        growth.percent =
            static_cast<double>(100.0L * static_cast<long double>(growth.change) /
                                static_cast<long double>(magnitude(growth.rowsBefore)));
    }
    growth.lastCensus = table.days.back();
    growth.previousCensus = previousRecord(table);
    if (growth.previousCensus)
        growth.lastChange =
            saturatedDifference(growth.lastCensus.count, growth.previousCensus->count);
    if (growth.droppedAfter) growth.marks.add(Mark::Dropped);
    else if (growth.change < 0) growth.marks.add(Mark::Shrinking);
    if (growth.notRecordedSince) growth.marks.add(Mark::NotRecorded);
    // Without the catalog, a table that two censuses in a row went without, while they
    // recorded others, is taken for gone: it stops counting as missed by each census after.
    if (growth.notRecordedSince && !history.tablesNow &&
        history.censusDays.end() -
                std::upper_bound(history.censusDays.begin(), history.censusDays.end(),
                                 *growth.notRecordedSince) >=
            2)
        growth.marks.add(Mark::Gone);
    if (history.tablesNow && !growth.droppedAfter) {
        const auto found = history.tablesNow->find(table.name);
        if (found != history.tablesNow->end()) growth.catalog = found->second;
    }
    if (!growth.droppedAfter) {
        const Day lastRecorded = table.days.back().day;
        growth.recordLimitOn = dayReaching(static_cast<long double>(growth.rowsNow),
                                           kMostRecordedRows, growth.perDay, lastRecorded);
        if (growth.catalog && growth.catalog->key && neverShrank(table)) {
            const AutoIncrementKey& key = *growth.catalog->key;
            growth.keyLimitOn = dayReaching(static_cast<long double>(key.next),
                                            static_cast<long double>(key.maximum) + 1,
                                            growth.perDay, lastRecorded);
        }
    }
    for (const Day day : history.censusDays) {
        const DayCount* record = recordOn(table, day);
        growth.daily.push_back(record ? std::optional(record->count) : std::nullopt);
    }
    return growth;
}

// The census days on which tables recorded on the census day before are missing, though they
// still existed: a table dropped after its last record is not missed by the censuses after.
std::vector<IncompleteDay> incompleteDays(const History& history) {
    std::vector<IncompleteDay> found;
    for (size_t i = 1; i < history.censusDays.size(); ++i) {
        IncompleteDay day{history.censusDays[i], 0, {}};
        for (const auto& [name, table] : history.tables) {
            if (name == kRecordTable || !recordOn(table, history.censusDays[i - 1])) continue;
            if (isDropped(table, history) && day.day > table.days.back().day) continue;
            ++day.expected;
            if (!recordOn(table, day.day)) day.missing.push_back(name);
        }
        if (!day.missing.empty()) found.push_back(day);
    }
    return found;
}

}  // namespace

GrowthSummary summarize(History history) {
    GrowthSummary summary;
    summary.schema = history.schema;
    summary.firstDay = history.firstDay;
    summary.lastDay = history.lastDay;
    summary.censusDays = history.censusDays;
    summary.dailyTotals.assign(history.censusDays.size(), 0);
    summary.newestRecordAt = history.newestRecordAt;
    summary.knowsTablesNow = history.tablesNow.has_value();
    if (history.tablesNow) {
        std::int64_t bytes = 0;
        for (const auto& [name, table] : *history.tablesNow)
            bytes = saturatedSum(bytes, saturatedSum(table.dataBytes, table.indexBytes));
        summary.totalBytes = bytes;
    }
    if (history.censusDays.empty()) return summary;
    summary.incompleteDays = incompleteDays(history);
    if (history.tablesNow) {
        for (const auto& [name, table] : *history.tablesNow)
            if (name != kRecordTable && !history.tables.contains(name))
                summary.neverRecorded.push_back(name);
    }
    if (!summary.neverRecorded.empty()) {
        // The last census missed them as it missed any other: it is incomplete.
        const Day last = history.censusDays.back();
        if (summary.incompleteDays.empty() || summary.incompleteDays.back().day != last) {
            IncompleteDay day{last, 0, {}};
            for (const auto& [name, table] : history.tables)
                if (name != kRecordTable && recordOn(table, last)) ++day.expected;
            summary.incompleteDays.push_back(std::move(day));
        }
        IncompleteDay& day = summary.incompleteDays.back();
        day.expected += summary.neverRecorded.size();
        day.missing.insert(day.missing.end(), summary.neverRecorded.begin(),
                           summary.neverRecorded.end());
        std::sort(day.missing.begin(), day.missing.end());
    }

    for (auto& [name, table] : history.tables) {
        TableGrowth growth = growthOf(table, history);
        // Each table's records move to its growth once it is computed: the two are never both
        // whole.
        growth.records = std::move(table.days);
        if (name == kRecordTable) {
            summary.recordTable = std::move(growth);
            continue;
        }
        // A day's total holds each table's latest count by that day, so a table that a
        // census missed does not make the total drop.
        // A dropped table holds nothing from the census after its last record on.
        bool held = table.before.has_value();
        std::int64_t latest = held ? table.before->count : 0;
        for (size_t i = 0; i < growth.daily.size(); ++i) {
            if (growth.daily[i]) {
                held = true;
                latest = *growth.daily[i];
            }
            if (growth.droppedAfter && history.censusDays[i] > *growth.droppedAfter) held = false;
            if (growth.marks.has(Mark::Gone) && history.censusDays[i] > *growth.notRecordedSince)
                held = false;
            if (held) summary.dailyTotals[i] = saturatedSum(summary.dailyTotals[i], latest);
        }
        // A table taken for gone leaves the totals, as a dropped one does.
        if (!growth.marks.has(Mark::Gone)) {
            if (!growth.droppedAfter) ++summary.tableCount;
            summary.totalRows = saturatedSum(summary.totalRows, growth.rowsNow);
            summary.totalChange = saturatedSum(summary.totalChange, growth.change);
        }
        summary.tables.push_back(std::move(growth));
    }
    std::sort(summary.tables.begin(), summary.tables.end(),
              [](const TableGrowth& a, const TableGrowth& b) {
                  if (magnitude(a.change) != magnitude(b.change))
                      return magnitude(a.change) > magnitude(b.change);
                  if (ranksFirst(a) != ranksFirst(b)) return ranksFirst(a);
                  return a.name < b.name;
              });
    return summary;
}

const TableGrowth* tableNamed(const GrowthSummary& summary, std::string_view name) {
    if (summary.recordTable && summary.recordTable->name == name) return &*summary.recordTable;
    for (const TableGrowth& table : summary.tables)
        if (table.name == name) return &table;
    return nullptr;
}

std::vector<const TableGrowth*> tablesByName(const GrowthSummary& summary) {
    std::vector<const TableGrowth*> tables;
    tables.reserve(summary.tables.size() + 1);
    for (const TableGrowth& table : summary.tables) tables.push_back(&table);
    if (summary.recordTable) tables.push_back(&*summary.recordTable);
    std::sort(tables.begin(), tables.end(),
              [](const TableGrowth* a, const TableGrowth* b) { return a->name < b->name; });
    return tables;
}

std::vector<std::string> notRecordedNames(const GrowthSummary& summary) {
    std::vector<std::string> names = summary.neverRecorded;
    for (const TableGrowth& table : summary.tables)
        if (table.notRecordedSince && !table.marks.has(Mark::Gone)) names.push_back(table.name);
    std::sort(names.begin(), names.end());
    return names;
}

bool catalogWouldTell(const GrowthSummary& summary) {
    return !summary.knowsTablesNow &&
           std::any_of(summary.tables.begin(), summary.tables.end(),
                       [](const TableGrowth& table) { return table.notRecordedSince.has_value(); });
}

std::size_t droppedCount(const GrowthSummary& summary) {
    return static_cast<std::size_t>(
        std::count_if(summary.tables.begin(), summary.tables.end(),
                      [](const TableGrowth& table) { return table.droppedAfter.has_value(); }));
}

std::vector<DayRow> dayRows(const TableGrowth& table) {
    std::vector<DayRow> rows;
    for (const DayCount& record : table.records) {
        DayRow row{record.day, record.count, std::nullopt, std::nullopt};
        if (!rows.empty()) {
            row.change = saturatedDifference(record.count, rows.back().rows);
            row.days = (record.day - rows.back().day).count();
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace tablegrowth
