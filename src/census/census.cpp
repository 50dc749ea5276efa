#include "census/census.h"

#include "census/census_days.h"
#include "census/server_census_store.h"
#include "console/local_clock.h"
#include "console/output.h"

namespace tablegrowth {

std::string tableLine(const std::string& todayKey, const std::string& name, std::int64_t count) {
    const std::string number = std::to_string(count);
    return todayKey + "-" + name + " : [" + number + "] \t:" + number + "\n";
}

std::expected<void, Error> takeCensus(CensusStore& store, const std::string& schema, Day today,
                                      NameForm names, const PrintLine& print) {
    // One day gives both keys: read twice, a run started on the stroke of midnight would file
    // under the old day and compare with that same day.
    const std::string todayKey = TodayYYMMDD(today);
    const std::string yesterdayKey = YesterdayYYMMDD(today);

    store.ensureGrowthTable();
    // Read to its end, yesterday's result is closed already when the listing starts.
    const auto counts = loadYesterdayCounts(store, yesterdayKey, names, print);
    if (!counts) return std::unexpected(counts.error());
    auto listed = store.forEachBaseTable(
        schema, [&](CountedTable&& table) -> std::expected<void, Error> {
            const auto count = store.countRows(table.schema, table.name);
            if (!count) return std::unexpected(count.error());
            table.count = *count;
            if (auto recorded = store.insertRecord(recordOf(table, *counts, today)); !recorded)
                return recorded;
            print(tableLine(todayKey, shownName(table.name, names), table.count));
            return {};
        });
    if (!listed) return listed;
    store.close();
    return {};
}

NameForm consoleNameForm(bool interactive) {
    return interactive ? NameForm::Visible : NameForm::OneLine;
}

std::expected<void, Error> recordGrowth(Database& database, const std::string& schema) {
    ServerCensusStore store(database);
    auto run = takeCensus(store, schema, localToday(), consoleNameForm(isInteractive(Stream::Out)),
                          [](std::string_view line) { writeText(Stream::Out, line); });
    if (!run) return run;
    // Every table is recorded by now; a lost console line still fails the run, after the fact.
    if (auto lost = writeFailure()) return std::unexpected(*lost);
    return {};
}

}  // namespace tablegrowth
