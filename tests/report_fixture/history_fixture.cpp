/*
 * Builds a fixed census history for the schema shop by handing records one call at a time to a
 * HistoryBuilder whose window runs from 1 to 4 December 2026, then finishing it. catalogOf turns a
 * finished history into a catalog. Each record takes the next id and a storedAt of 1796000000 plus
 * that id, so the order of the add calls is the order the records were stored in.
 */
#include "history_fixture.h"

#include <string>

namespace tablegrowth::testing {

History fixtureHistory() {
    HistoryBuilder builder("shop", dayOf(2026, 12, 1), dayOf(2026, 12, 4));
    std::int64_t id = 0;
    // Ids count up from 1 in call order. dayOfKey's result is dereferenced unchecked, so each key
    // passed must parse.
    auto add = [&](const char* name, const char* comment, std::int64_t count, const char* key,
                   const char* schema = "shop") {
        ++id;
        builder.add({.id = id,
                     .schema = schema,
                     .name = name,
                     .comment = comment,
                     .count = count,
                     .day = *dayOfKey(key),
                     .storedAt = 1796000000 + id});
    };
    // Before the window: where "archive" starts, and a table dropped long ago.
    add("archive", "", 40, "261125");
    add("long_gone", "", 5, "261120");
    for (const char* key : {"261201", "261203", "261204"}) {
        const std::string day = key;
        add("orders", "订单 <\"all\">", day == "261201" ? 100 : day == "261203" ? 110 : 125, key);
        add("客户表", "客户", day == "261201" ? 50 : day == "261203" ? 49 : 47, key);
        // Not recorded by the census of the 4th, which failed after the tables above.
        if (day != "261204") add("old_log", "", 500, key);
        if (day != "261201") add("fresh", "", day == "261203" ? 7 : 9, key);
        if (day != "261201") add("archive", "", day == "261203" ? 40 : 41, key);
        add("we\"ird,name\\", "a & b", 1, key);
        add("=cmd|\x1b[2J\xe2\x80\xae", "", 3, key);
        add("datastat", "数据增长记录", day == "261201" ? 6 : day == "261203" ? 13 : 20, key);
        add("orders", "", 999, key, "other_schema");  // copied in from elsewhere
    }
    // Added last, so its larger storedAt makes it the 4th's later run over the 125 rows above.
    add("orders", "订单 <\"all\">", 130, "261204");  // the day's later run
    return builder.finish();
}

CatalogTables catalogOf(const History& history, std::int64_t dataBytes,
                        const std::set<std::string>& dropped) {
    CatalogTables tables;
    for (const auto& [name, table] : history.tables)
        if (!dropped.contains(name)) tables[name].dataBytes = dataBytes;
    return tables;
}

}  // namespace tablegrowth::testing
