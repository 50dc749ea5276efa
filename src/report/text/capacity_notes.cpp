/*
 * Turns a table's forecast limits into warning sentences. One note gives the day its rows pass
 * what a growth record holds. Another gives how much of its auto-increment key's range is used and
 * when that runs out. A forecast counts only when it falls within kForecastDays of the window's
 * last day. The summary form collects the notes of the ranked tables and then of the record table.
 * keyShareText and keysLeftText give the figures in the key note.
 */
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
    // Limits forecast for later than this day are not mentioned.
    const Day horizon = lastDay + std::chrono::days(kForecastDays);
    // Built only when a note uses it; the daily growth is rounded to a whole number before
    // compactNumber, so 1234.6 becomes 1235.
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
    // A table without a catalog entry or an auto-increment key has no key note.
    if (!table.catalog || !table.catalog->key) return notes;
    const AutoIncrementKey& key = *table.catalog->key;
    const double used = keyShareUsed(key);
    const bool runsOut = table.keyLimitOn && *table.keyLimitOn <= horizon;
    // Stays quiet while the key is used below kKeyShareShown and will not run out within the
    // horizon.
    if (used < kKeyShareShown && !runsOut) return notes;
    std::string note = name + "." + visibleText(key.column) + " (" + visibleText(key.type) +
                       ") has used " + keyShareText(key) + " of its keys";
    if (const std::string left = keysLeftText(key); !left.empty()) note += " (" + left + ")";
    note += ", up to " + groupedDigits(std::to_string(key.maximum));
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
    const std::uint64_t used = keysUsed(key);
    // A maximum of 0 counts as full, so the division never divides by zero.
    const long double share =
        key.maximum == 0 ? 100.0L
                         : 100.0L * static_cast<long double>(used) /
                               static_cast<long double>(key.maximum);
    // Never rounded up to 100% while keys are left: as many decimals as tell it apart.
    for (int decimals = 1; decimals <= 9; ++decimals) {
        // Example: 99,994 of 100,000 keys used is 99.994%, which prints "100.0%" with one decimal
        // and "99.99%" with two, so the second is returned.
        char text[48];
        std::snprintf(text, sizeof text, "%.*Lf%%", decimals, share);
        // Once every key is used, 100% is exact and the first form is kept.
        if (used >= key.maximum || !std::string_view(text).starts_with("100.")) return text;
    }
    // Closer to full than the digits tell (a BIGINT's last keys).
    return "99.999999999%";
}

std::string keysLeftText(const AutoIncrementKey& key) {
    const std::uint64_t used = keysUsed(key);
    // Empty when no key is left or at least a thousandth of the range is. With a maximum of
    // 1,000,000, 1,000 left shows nothing, while 999 left shows "999 left".
    if (used >= key.maximum || 1000 * (key.maximum - used) >= key.maximum) return "";
    return groupedDigits(std::to_string(key.maximum - used)) + " left";
}

}  // namespace tablegrowth
