#include "report/growth.h"

#include <algorithm>

namespace tablegrowth {

GrowthSummary summarize(const History& history) {
    GrowthSummary summary;
    summary.firstDay = history.firstDay;
    summary.lastDay = history.lastDay;
    summary.censusDays = history.censusDays;
    summary.dailyTotals.assign(history.censusDays.size(), 0);
    if (history.censusDays.empty()) return summary;
    const Day first = history.censusDays.front();
    const Day last = history.censusDays.back();
    const auto span = std::max<std::int64_t>(1, (last - first).count());

    for (const auto& [name, table] : history.tables) {
        if (table.counts.empty()) continue;
        TableGrowth growth;
        growth.schema = table.schema;
        growth.name = name;
        growth.comment = table.comment;
        if (summary.schema.empty()) summary.schema = table.schema;
        const auto before = table.counts.find(first);
        const auto now = table.counts.find(last);
        growth.isNew = before == table.counts.end();
        growth.isDropped = now == table.counts.end();
        growth.rowsBefore = growth.isNew ? 0 : before->second;
        growth.rowsNow = growth.isDropped ? 0 : now->second;
        growth.change = growth.rowsNow - growth.rowsBefore;
        growth.perDay = static_cast<double>(growth.change) / static_cast<double>(span);
        if (growth.rowsBefore != 0)
            growth.percent =
                100.0 * static_cast<double>(growth.change) / static_cast<double>(growth.rowsBefore);
        for (size_t i = 0; i < history.censusDays.size(); ++i) {
            const auto found = table.counts.find(history.censusDays[i]);
            if (found == table.counts.end()) {
                growth.daily.push_back(std::nullopt);
            } else {
                growth.daily.push_back(found->second);
                summary.dailyTotals[i] += found->second;
            }
        }
        summary.totalRows += growth.rowsNow;
        summary.totalChange += growth.change;
        summary.tables.push_back(std::move(growth));
    }
    std::stable_sort(
        summary.tables.begin(), summary.tables.end(),
        [](const TableGrowth& a, const TableGrowth& b) { return a.change > b.change; });
    return summary;
}

std::vector<DayRow> dayRows(const TableHistory& table) {
    std::vector<DayRow> rows;
    for (const auto& [day, count] : table.counts) {
        DayRow row{day, count, std::nullopt, std::nullopt};
        if (!rows.empty()) {
            row.change = count - rows.back().rows;
            row.days = (day - rows.back().day).count();
        }
        rows.push_back(row);
    }
    return rows;
}

std::string groupedNumber(std::int64_t number) {
    const std::string digits = std::to_string(number);
    const size_t start = digits[0] == '-' ? 1 : 0;
    std::string grouped = digits.substr(0, start);
    for (size_t i = start; i < digits.size(); ++i) {
        if (i > start && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string signedNumber(std::int64_t number) {
    std::string text = number > 0 ? "+" : "";
    text += groupedNumber(number);
    return text;
}

}  // namespace tablegrowth
