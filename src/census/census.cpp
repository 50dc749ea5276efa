#include "census/census.h"

#include "configuration/config.h"
#include "console/log.h"
#include "console/output.h"
#include "console/visible_text.h"
#include "datastat/growth_table.h"
#include "mysql/database.h"
#include "census/census_days.h"
#include "census/recording.h"

namespace tablegrowth {

namespace {

constexpr std::string_view kListBaseTables =
    "SELECT TABLE_NAME, TABLE_COMMENT, TABLE_SCHEMA FROM INFORMATION_SCHEMA.TABLES "
    "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'";
enum ListedColumn : std::size_t { kListedName, kListedComment, kListedSchema };

// The value of a step that must not fail: a failure ends the run here.
template <typename T>
T orExit(std::expected<T, Error> outcome) {
    if (!outcome) logFatal(outcome.error().message);
    return std::move(*outcome);
}

void orExit(std::expected<void, Error> outcome) {
    if (!outcome) logFatal(outcome.error().message);
}

std::int64_t countRows(Database& database, const std::string& schema, const std::string& name) {
    Rows rows = orExit(database.query("SELECT COUNT(*) FROM " + quotedIdentifier(schema) + "." +
                                      quotedIdentifier(name)));
    if (!orExit(rows.next())) logFatal("counting the rows of " + name + " returned no row");
    const std::int64_t count = orExit(rows.integer(0));
    rows.close();
    return count;
}

}  // namespace

std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "`";
    for (char c : name) {
        if (c == '`') quoted += '`';
        quoted += c;
    }
    return quoted + "`";
}

std::string tableLine(const std::string& todayKey, const std::string& name, std::int64_t count) {
    const std::string number = std::to_string(count);
    return todayKey + "-" + name + " : [" + number + "] \t:" + number + "\n";
}

void recordGrowth() {
    const Mysql settings = config.Mysql;
    Database database(loginFrom(settings));
    const std::string today = TodayYYMMDD();
    const std::string yesterday = YesterdayYYMMDD();

    // On a terminal the names show as text; redirected, they are written byte for byte.
    const NameForm names = isInteractive(Stream::Out) ? NameForm::Visible : NameForm::Stored;

    ensureGrowthTable(database);
    // Read to its end, yesterday's result is closed already when the listing starts.
    const DayCounts counts = orExit(loadYesterdayCounts(database, yesterday, names));

    // The listing is read whole at once: the server would abort a stream whose rows wait
    // unread behind one slow count for longer than its write timeout. Its result holds one
    // connection while the counts and inserts run on another.
    Rows listing = orExit(database.query(kListBaseTables, {settings.Database}, Delivery::Stored));
    while (orExit(listing.next())) {
        CountedTable table{.name = orExit(listing.text(kListedName)),
                           .comment = orExit(listing.text(kListedComment)),
                           .schema = orExit(listing.text(kListedSchema))};
        table.count = countRows(database, table.schema, table.name);
        orExit(recordTable(database, table, counts, today));
        writeText(Stream::Out, tableLine(today, shownName(table.name, names), table.count));
    }
    listing.close();
    database.close();
    // Every table is recorded by now; a lost console line still fails the run, after the fact.
    if (auto lost = writeFailure()) logFatal(lost->message);
}

}  // namespace tablegrowth
