#include "report/growth.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace tablegrowth {

bool isMarked(const TableGrowth& table) {
    return table.isNew || table.notRecordedSince || table.change < 0;
}

bool isUnchanged(const TableGrowth& table) {
    return table.change == 0 && !isMarked(table);
}

namespace {

// The size of a change, whichever its sign, without overflow at the lowest value.
std::uint64_t magnitude(std::int64_t change) {
    return change < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(change)
                      : static_cast<std::uint64_t>(change);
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
    DayCount start{table.counts.begin()->first, table.counts.begin()->second};
    if (start.day != history.firstDay && table.before) start = *table.before;
    const DayCount last{table.counts.rbegin()->first, table.counts.rbegin()->second};
    // New: no record before the window, and first seen after its first census, or on a first
    // census that came after the window's first day while other tables have older records.
    growth.isNew = !table.before && (start.day > firstCensus ||
                                     (start.day != history.firstDay && history.hasRecordsBefore));
    if (last.day < lastCensus) growth.notRecordedSince = last.day;
    // A new table grew from nothing.
    if (growth.isNew) start = DayCount{firstCensus, 0};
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
    if (const auto previous = previousRecord(table))
        growth.lastChange = saturatedDifference(last.count, previous->count);
    for (const Day day : history.censusDays) {
        const auto found = table.counts.find(day);
        growth.daily.push_back(found == table.counts.end() ? std::nullopt
                                                           : std::optional(found->second));
    }
    return growth;
}

// The census days on which tables recorded on the census day before are missing.
std::vector<IncompleteDay> incompleteDays(const History& history) {
    std::vector<IncompleteDay> found;
    for (size_t i = 1; i < history.censusDays.size(); ++i) {
        IncompleteDay day{history.censusDays[i], 0, 0};
        for (const auto& [name, table] : history.tables) {
            if (!table.counts.contains(history.censusDays[i - 1])) continue;
            ++day.expected;
            if (!table.counts.contains(day.day)) ++day.missing;
        }
        if (day.missing > 0) found.push_back(day);
    }
    return found;
}

}  // namespace

GrowthSummary summarize(const History& history) {
    GrowthSummary summary;
    summary.schema = history.schema;
    summary.firstDay = history.firstDay;
    summary.lastDay = history.lastDay;
    summary.censusDays = history.censusDays;
    summary.dailyTotals.assign(history.censusDays.size(), 0);
    summary.newestRecordAt = history.newestRecordAt;
    if (history.censusDays.empty()) return summary;

    for (const auto& [name, table] : history.tables) {
        TableGrowth growth = growthOf(table, history);
        if (name == kRecordTable) {
            summary.recordTable = std::move(growth);
            continue;
        }
        // A day's total holds each table's latest count by that day, so a table that a
        // census missed does not make the total drop.
        std::optional<std::int64_t> latest;
        if (table.before) latest = table.before->count;
        for (size_t i = 0; i < growth.daily.size(); ++i) {
            if (growth.daily[i]) latest = growth.daily[i];
            if (latest) summary.dailyTotals[i] = saturatedSum(summary.dailyTotals[i], *latest);
        }
        summary.totalRows = saturatedSum(summary.totalRows, growth.rowsNow);
        summary.totalChange = saturatedSum(summary.totalChange, growth.change);
        summary.tables.push_back(std::move(growth));
    }
    std::sort(summary.tables.begin(), summary.tables.end(),
              [](const TableGrowth& a, const TableGrowth& b) {
                  if (magnitude(a.change) != magnitude(b.change))
                      return magnitude(a.change) > magnitude(b.change);
                  if (isMarked(a) != isMarked(b)) return isMarked(a);
                  return a.name < b.name;
              });
    summary.incompleteDays = incompleteDays(history);
    return summary;
}

std::vector<DayRow> dayRows(const TableHistory& table) {
    std::vector<DayRow> rows;
    for (const auto& [day, count] : table.counts) {
        DayRow row{day, count, std::nullopt, std::nullopt};
        if (!rows.empty()) {
            row.change = saturatedDifference(count, rows.back().rows);
            row.days = (day - rows.back().day).count();
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace tablegrowth
