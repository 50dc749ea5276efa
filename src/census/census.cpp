#include "census/census.h"

#include "catalog/base_tables.h"
#include "census/census_days.h"
#include "census/recording.h"
#include "console/local_clock.h"
#include "console/output.h"
#include "console/visible_text.h"
#include "datastat/growth_table.h"
#include "mysql/identifier.h"

namespace tablegrowth {

namespace {

std::expected<std::int64_t, Error> countRows(Database& database, const std::string& schema,
                                             const std::string& name) {
    auto rows = database.query("SELECT COUNT(*) FROM " + quotedIdentifier(schema) + "." +
                               quotedIdentifier(name));
    if (!rows) return std::unexpected(rows.error());
    auto found = rows->next();
    if (!found) return std::unexpected(found.error());
    if (!*found) return std::unexpected(Error{"counting the rows of " + name + " returned no row"});
    auto count = rows->integer(0);
    if (!count) return std::unexpected(count.error());
    rows->close();
    return *count;
}

// One row of the listing as the table it names, its count still 0.
std::expected<CountedTable, Error> listedTable(const Rows& listing) {
    auto name = listing.text(kListedName);
    if (!name) return std::unexpected(name.error());
    auto comment = listing.text(kListedComment);
    if (!comment) return std::unexpected(comment.error());
    auto schema = listing.text(kListedSchema);
    if (!schema) return std::unexpected(schema.error());
    return CountedTable{.name = std::move(*name),
                        .comment = std::move(*comment),
                        .schema = std::move(*schema)};
}

}  // namespace

std::string tableLine(const std::string& todayKey, const std::string& name, std::int64_t count) {
    const std::string number = std::to_string(count);
    return todayKey + "-" + name + " : [" + number + "] \t:" + number + "\n";
}

std::expected<void, Error> recordGrowth(Database& database, const std::string& schema) {
    // One reading of the clock gives both keys: read twice, a run started on the stroke of
    // midnight would file under the old day and compare with that same day.
    const Day today = localToday();
    const std::string todayKey = TodayYYMMDD(today);
    const std::string yesterdayKey = YesterdayYYMMDD(today);

    // On a terminal the names show as text; redirected, as stored but for their controls:
    // a name cannot break a line of the output in two.
    const NameForm names = isInteractive(Stream::Out) ? NameForm::Visible : NameForm::OneLine;

    ensureGrowthTable(database);
    // Read to its end, yesterday's result is closed already when the listing starts.
    const auto counts = loadYesterdayCounts(database, yesterdayKey, names);
    if (!counts) return std::unexpected(counts.error());

    // The listing is read whole at once: the server would abort a stream whose rows wait
    // unread behind one slow count for longer than its write timeout. Its result holds one
    // connection while the counts and inserts run on another.
    auto listing = listBaseTables(database, schema);
    if (!listing) return std::unexpected(listing.error());
    for (;;) {
        const auto more = listing->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto table = listedTable(*listing);
        if (!table) return std::unexpected(table.error());
        const auto count = countRows(database, table->schema, table->name);
        if (!count) return std::unexpected(count.error());
        table->count = *count;
        if (auto recorded = recordTable(database, *table, *counts, today); !recorded)
            return std::unexpected(recorded.error());
        writeText(Stream::Out,
                  tableLine(todayKey, shownName(table->name, names), table->count));
    }
    listing->close();
    database.close();
    // Every table is recorded by now; a lost console line still fails the run, after the fact.
    if (auto lost = writeFailure()) return std::unexpected(*lost);
    return {};
}

}  // namespace tablegrowth
