#include "census/census.h"

#include "census/census_days.h"
#include "census/server_census_store.h"
#include "console/local_clock.h"
#include "console/log.h"
#include "console/output.h"

namespace tablegrowth {

namespace {

// The server's error for a lock that did not come within lock_wait_timeout.
constexpr unsigned kLockWaitTimeout = 1205;

}  // namespace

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
    // A table whose lock another session holds past the session's lock_wait_timeout (a long
    // DDL, LOCK TABLES) is tried again once after the others; then it goes without a record.
    std::vector<CountedTable> waiting;
    std::vector<std::string> unlocked;
    const auto take = [&](CountedTable table, bool again) -> std::expected<void, Error> {
        const auto count = store.countRows(table.schema, table.name);
        if (!count && count.error().serverCode == kLockWaitTimeout) {
            if (!again) {
                logLine("the lock of " + visibleText(table.name) + " did not come in time (" +
                        count.error().message + "): it is tried again after the other tables");
                waiting.push_back(std::move(table));
            } else {
                logLine(visibleText(table.name) + " gets no record: its lock did not come in time "
                        "again (" + count.error().message + ")");
                unlocked.push_back(table.name);
            }
            return {};
        }
        if (!count) return std::unexpected(count.error());
        table.count = *count;
        if (auto recorded = store.insertRecord(recordOf(table, *counts, today)); !recorded)
            return recorded;
        print(tableLine(todayKey, shownName(table.name, names), table.count));
        return {};
    };
    auto listed = store.forEachBaseTable(
        schema, [&](CountedTable&& table) { return take(std::move(table), false); });
    if (!listed) return listed;
    for (CountedTable& table : waiting) {
        if (auto taken = take(std::move(table), true); !taken) return taken;
    }
    store.close();
    if (!unlocked.empty()) {
        std::string named;
        for (const std::string& name : unlocked) {
            if (!named.empty()) named += ", ";
            named += visibleText(name);
        }
        return std::unexpected(Error{std::to_string(unlocked.size()) +
                                     (unlocked.size() == 1 ? " table was" : " tables were") +
                                     " not counted, locked by another session past the "
                                     "census's lock_wait_timeout: " + named});
    }
    return {};
}

NameForm consoleNameForm(bool interactive) {
    return interactive ? NameForm::Visible : NameForm::OneLine;
}

std::expected<void, Error> recordGrowth(Database& database, const std::string& schema,
                                        const CensusSettings& settings) {
    ServerCensusStore store(database, settings);
    auto run = takeCensus(store, schema, localToday(), consoleNameForm(isInteractive(Stream::Out)),
                          [](std::string_view line) { writeText(Stream::Out, line); });
    if (!run) return run;
    // Every table is recorded by now; a lost console line still fails the run, after the fact.
    if (auto lost = writeFailure()) return std::unexpected(*lost);
    return {};
}

}  // namespace tablegrowth
