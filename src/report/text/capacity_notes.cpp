#include "report/text/capacity_notes.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "console/visible_text.h"
#include "datastat/growth_table.h"
#include "report/growth/capacity.h"
#include "report/text/dates.h"
#include "report/text/numbers.h"

namespace tablegrowth {

std::vector<std::string> capacityNotes(const TableGrowth& table, Day lastDay) {
    std::vector<std::string> notes;
    const Day horizon = lastDay + std::chrono::days(kForecastDays);
    const auto rate = [&] {
        // Built in place: g++ 12 at -O3 warns falsely (-Wrestrict) on "+" + a string.
        std::string text = compactNumber(static_cast<std::int64_t>(std::llround(table.perDay)));
        text.insert(text.begin(), '+');
        return text;
    };
    const std::string name = visibleText(table.name);
    if (table.recordLimitOn && *table.recordLimitOn <= horizon) {
        notes.push_back(name + " reaches " + groupedNumber(kMostRecordedRows) +
                        " rows, the most datastat can record, around " +
                        dateText(*table.recordLimitOn) + " (at " + rate() + " a day)");
    }
    if (!table.catalog || !table.catalog->key) return notes;
    const AutoIncrementKey& key = *table.catalog->key;
    const double used = keyShareUsed(key);
    const bool runsOut = table.keyLimitOn && *table.keyLimitOn <= horizon;
    if (used < kKeyShareShown && !runsOut) return notes;
    std::string note = name + "." + visibleText(key.column) + " (" + visibleText(key.type) +
                       ") has used " + keyShareText(key) + " of its keys, up to " +
                       groupedDigits(std::to_string(key.maximum));
    if (runsOut)
        note += "; at the table's growth they run out around " + dateText(*table.keyLimitOn) +
                " (at " + rate() + " a day)";
    notes.push_back(note);
    return notes;
}

std::vector<std::string> capacityNotes(const GrowthSummary& summary) {
    std::vector<std::string> notes;
    const auto add = [&](const TableGrowth& table) {
        for (std::string& note : capacityNotes(table, summary.lastDay))
            notes.push_back(std::move(note));
    };
    for (const TableGrowth& table : summary.tables) add(table);
    if (summary.recordTable) add(*summary.recordTable);
    return notes;
}

std::string keyShareText(const AutoIncrementKey& key) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * keyShareUsed(key));
    return share;
}

}  // namespace tablegrowth
