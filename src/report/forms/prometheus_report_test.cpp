/*
 * Tests prometheusReport against the fixture history. The first test compares the whole file; the
 * others add a catalog, a top, or both, and search for single lines. A search wraps each line in
 * line feeds where a whole line must match. The last test covers prometheusLabel's escaping and
 * its handling of bytes that are not UTF-8.
 */
#include "report/forms/prometheus_report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "history_fixture.h"

namespace tablegrowth {
namespace {

// Within each family the series run in byte order of the names, as tablesByName lists them: '='
// sorts before letters and the multibyte name comes last. Stored names are written raw except for
// quote and backslash, so the 0x1b byte stays a raw byte. With no catalog set, the file has no
// size or key families. The dropped-table family still writes its HELP and TYPE lines with no
// series under them.
TEST(PrometheusReport, ShowsTheFixtureWhole) {
    const History history = testing::fixtureHistory();
    // topTables is unset, so every table, datastat included, gets per-table series. The schema
    // rows 731 are 3 + 41 + 9 + 500 + 130 + 1 + 47, the rows series without datastat, over 7
    // tables. The span 259200 is 3 × 86400 between the first and last census days. The last record
    // time is the newest last-census time, that of orders.
    EXPECT_EQ(
        prometheusReport(summarize(history), {.server = "db:3306", .madeAt = 1796050000}),
        "# HELP tablegrowth_table_rows Rows of the table at its last census in the window.\n"
        "# TYPE tablegrowth_table_rows gauge\n"
        "tablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"=cmd|\x1b[2J\xe2\x80\xae"
        "\"} 3\n"
        "tablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"archive\"} 41\n"
        "tablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"datastat\"} 20\n"
        "tablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"fresh\"} 9\n"
        "tablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"old_log\"} 500\n"
        "tablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"orders\"} 130\n"
        "tablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"we\\\"ird,name\\\\\"} "
        "1\n"
        "tablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"客户表\"} 47\n"
        "# HELP tablegrowth_table_last_census_timestamp_seconds When the table's last census "
        "record was stored, in seconds since the Unix epoch.\n"
        "# TYPE tablegrowth_table_last_census_timestamp_seconds gauge\n"
        "tablegrowth_table_last_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\",table="
        "\"=cmd|\x1b[2J\xe2\x80\xae"
        "\"} 1796000024\n"
        "tablegrowth_table_last_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\",table="
        "\"archive\"} 1796000022\n"
        "tablegrowth_table_last_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\",table="
        "\"datastat\"} 1796000025\n"
        "tablegrowth_table_last_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\",table="
        "\"fresh\"} 1796000021\n"
        "tablegrowth_table_last_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\",table="
        "\"old_log\"} 1796000012\n"
        "tablegrowth_table_last_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\",table="
        "\"orders\"} 1796000027\n"
        "tablegrowth_table_last_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\",table="
        "\"we\\\"ird,name\\\\\"} 1796000023\n"
        "tablegrowth_table_last_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\",table="
        "\"客户表\"} 1796000020\n"
        "# HELP tablegrowth_table_rows_previous Rows of the table at the census before its last, "
        "whatever the days between.\n"
        "# TYPE tablegrowth_table_rows_previous gauge\n"
        "tablegrowth_table_rows_previous{server=\"db:3306\",schema=\"shop\",table=\"=cmd|\x1b["
        "2J\xe2\x80\xae"
        "\"} 3\n"
        "tablegrowth_table_rows_previous{server=\"db:3306\",schema=\"shop\",table=\"archive\"} 40\n"
        "tablegrowth_table_rows_previous{server=\"db:3306\",schema=\"shop\",table=\"datastat\"} "
        "13\n"
        "tablegrowth_table_rows_previous{server=\"db:3306\",schema=\"shop\",table=\"fresh\"} 7\n"
        "tablegrowth_table_rows_previous{server=\"db:3306\",schema=\"shop\",table=\"old_log\"} "
        "500\n"
        "tablegrowth_table_rows_previous{server=\"db:3306\",schema=\"shop\",table=\"orders\"} 110\n"
        "tablegrowth_table_rows_previous{server=\"db:3306\",schema=\"shop\",table=\"we\\\"ird,"
        "name\\\\\"} 1\n"
        "tablegrowth_table_rows_previous{server=\"db:3306\",schema=\"shop\",table=\"客户表\"} 49\n"
        "# HELP tablegrowth_table_previous_census_timestamp_seconds When the table's census record "
        "before its last was stored, in seconds since the Unix epoch.\n"
        "# TYPE tablegrowth_table_previous_census_timestamp_seconds gauge\n"
        "tablegrowth_table_previous_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\","
        "table=\"=cmd|\x1b[2J\xe2\x80\xae"
        "\"} 1796000016\n"
        "tablegrowth_table_previous_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\","
        "table=\"archive\"} 1796000014\n"
        "tablegrowth_table_previous_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\","
        "table=\"datastat\"} 1796000017\n"
        "tablegrowth_table_previous_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\","
        "table=\"fresh\"} 1796000013\n"
        "tablegrowth_table_previous_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\","
        "table=\"old_log\"} 1796000005\n"
        "tablegrowth_table_previous_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\","
        "table=\"orders\"} 1796000010\n"
        "tablegrowth_table_previous_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\","
        "table=\"we\\\"ird,name\\\\\"} 1796000015\n"
        "tablegrowth_table_previous_census_timestamp_seconds{server=\"db:3306\",schema=\"shop\","
        "table=\"客户表\"} 1796000011\n"
        "# HELP tablegrowth_table_rows_change_window Change of the table's rows from where the "
        "report's window starts to its last census.\n"
        "# TYPE tablegrowth_table_rows_change_window gauge\n"
        "tablegrowth_table_rows_change_window{server=\"db:3306\",schema=\"shop\",table=\"=cmd|\x1b["
        "2J\xe2\x80\xae"
        "\"} 0\n"
        "tablegrowth_table_rows_change_window{server=\"db:3306\",schema=\"shop\",table=\"archive\"}"
        " 1\n"
        "tablegrowth_table_rows_change_window{server=\"db:3306\",schema=\"shop\",table="
        "\"datastat\"} 14\n"
        "tablegrowth_table_rows_change_window{server=\"db:3306\",schema=\"shop\",table=\"fresh\"} "
        "9\n"
        "tablegrowth_table_rows_change_window{server=\"db:3306\",schema=\"shop\",table=\"old_log\"}"
        " 0\n"
        "tablegrowth_table_rows_change_window{server=\"db:3306\",schema=\"shop\",table=\"orders\"} "
        "30\n"
        "tablegrowth_table_rows_change_window{server=\"db:3306\",schema=\"shop\",table=\"we\\\"ird,"
        "name\\\\\"} 0\n"
        "tablegrowth_table_rows_change_window{server=\"db:3306\",schema=\"shop\",table=\"客户表\"} "
        "-3\n"
        "# HELP tablegrowth_schema_rows Rows of the schema's tables at their last census, "
        "datastat and dropped tables aside.\n"
        "# TYPE tablegrowth_schema_rows gauge\n"
        "tablegrowth_schema_rows{server=\"db:3306\",schema=\"shop\"} 731\n"
        "# HELP tablegrowth_schema_tables Tables of the schema with records in the window, "
        "datastat and dropped tables aside.\n"
        "# TYPE tablegrowth_schema_tables gauge\n"
        "tablegrowth_schema_tables{server=\"db:3306\",schema=\"shop\"} 7\n"
        "# HELP tablegrowth_window_census_span_seconds Time from the first to the last census day "
        "of the report's window.\n"
        "# TYPE tablegrowth_window_census_span_seconds gauge\n"
        "tablegrowth_window_census_span_seconds{server=\"db:3306\",schema=\"shop\"} 259200\n"
        "# HELP tablegrowth_last_record_timestamp_seconds When the newest growth record of the "
        "schema was stored, in seconds since the Unix epoch.\n"
        "# TYPE tablegrowth_last_record_timestamp_seconds gauge\n"
        "tablegrowth_last_record_timestamp_seconds{server=\"db:3306\",schema=\"shop\"} "
        "1796000027\n"
        "# HELP tablegrowth_table_dropped_last_seen_timestamp_seconds When a table the catalog "
        "shows dropped was last recorded, in seconds since the Unix epoch.\n"
        "# TYPE tablegrowth_table_dropped_last_seen_timestamp_seconds gauge\n"
        "# HELP tablegrowth_census_tables_not_recorded Tables of the schema that exist (or may, "
        "where the catalog cannot tell) and that its last census did not record; the label "
        "tables names a few.\n"
        "# TYPE tablegrowth_census_tables_not_recorded gauge\n"
        "tablegrowth_census_tables_not_recorded{server=\"db:3306\",schema=\"shop\",tables=\"old_log\"} "
        "1\n"
        "# HELP tablegrowth_report_timestamp_seconds When the report wrote this file, in seconds "
        "since the Unix epoch.\n"
        "# TYPE tablegrowth_report_timestamp_seconds gauge\n"
        "tablegrowth_report_timestamp_seconds{server=\"db:3306\",schema=\"shop\"} 1796050000\n");
}

TEST(PrometheusReport, ADroppedTableIsAnEventAndNoCensusMissedIt) {
    History history = testing::fixtureHistory();
    // A catalog of 0-byte tables that leaves old_log out, so the summary marks old_log dropped, as
    // the JSON test's dropped_after for it shows.
    history.tablesNow = testing::catalogOf(history, 0, {"old_log"});
    const std::string file =
        prometheusReport(summarize(history), {.server = "db:3306", .madeAt = 1796050000});
    const std::string labels = "{server=\"db:3306\",schema=\"shop\",table=\"old_log\"}";
    // The value is old_log's last census time, the same 1796000012 its last-census series shows in
    // the test above.
    EXPECT_NE(file.find("\ntablegrowth_table_dropped_last_seen_timestamp_seconds" + labels +
                        " 1796000012\n"),
              std::string::npos)
        << file;
    // isTableWritten skips a table with droppedAfter, so none of the per-table families has an
    // old_log line.
    EXPECT_EQ(file.find("\ntablegrowth_table_rows" + labels), std::string::npos) << file;
    // In the first test the count is 1 and names old_log. Once the catalog shows old_log gone, it
    // no longer counts as missed, so the count is 0 and the tables label is empty.
    EXPECT_NE(file.find("\ntablegrowth_census_tables_not_recorded{server=\"db:3306\",schema=\"shop\","
                        "tables=\"\"} 0\n"),
              std::string::npos)
        << file;
}

TEST(PrometheusReport, ATopKeepsTheTablesOfBiggestChangeAndTheSchemasSeries) {
    const History history = testing::fixtureHistory();
    // A top of 2 picks the first two entries of summary.tables, which is ordered by biggest change
    // first.
    const std::string file = prometheusReport(
        summarize(history), {.server = "db:3306", .madeAt = 1796050000, .topTables = 2});
    // orders (change 30) and fresh (change 9) have the two biggest changes among summary.tables in
    // the fixture.
    for (const char* kept : {"orders", "fresh"})
        EXPECT_NE(file.find("\ntablegrowth_table_rows{server=\"db:3306\",schema=\"shop\",table=\"" +
                            std::string(kept) + "\"}"),
                  std::string::npos)
            << kept;
    // datastat is left out although its change of 14 beats fresh's 9, because the top is drawn
    // from summary.tables alone. The not-recorded series still names old_log, but its label is
    // tables=, which a search for table=" does not match.
    for (const char* left : {"archive", "old_log", "datastat"})
        EXPECT_EQ(file.find(std::string("table=\"") + left + "\""), std::string::npos) << left;
    // The schema series keep the full total whatever the top.
    EXPECT_NE(file.find("\ntablegrowth_schema_rows{server=\"db:3306\",schema=\"shop\"} 731\n"),
              std::string::npos);
}

TEST(PrometheusReport, SizesAndKeysWhereTheCatalogTellsThemAndANearKeyBeyondTheTop) {
    History history = testing::fixtureHistory();
    // Every table, datastat included, is catalogued at 16384 bytes and none is dropped, before
    // orders and archive are given their own values.
    history.tablesNow = testing::catalogOf(history, 16384);
    (*history.tablesNow)["orders"] = {.dataBytes = 1 << 20, .indexBytes = 4096,
                                      .key = AutoIncrementKey{"id", "int(11)", 131, 2147483647}};
    (*history.tablesNow)["archive"].key =
        AutoIncrementKey{"n", "bigint(20) unsigned", 1ULL << 63, 18446744073709551615ULL};
    // With a top of 1 only orders keeps its per-table series; archive's key is expected anyway
    // because its next value is half of its maximum.
    const std::string file = prometheusReport(
        summarize(history), {.server = "db:3306", .madeAt = 1796050000, .topTables = 1});
    const std::string orders = "{server=\"db:3306\",schema=\"shop\",table=\"orders\"";
    const std::string archive = "{server=\"db:3306\",schema=\"shop\",table=\"archive\"";
    for (const std::string& line :
         {"tablegrowth_table_size_bytes" + orders + ",component=\"data\"} 1048576",
          "tablegrowth_table_size_bytes" + orders + ",component=\"index\"} 4096",
          "tablegrowth_table_auto_increment_next" + orders + ",column=\"id\"} 131",
          "tablegrowth_table_auto_increment_max" + orders + ",column=\"id\"} 2147483647",
          // Past half its range: written though the table is not in the top.
          "tablegrowth_table_auto_increment_next" + archive + ",column=\"n\"} 9223372036854775808",
          "tablegrowth_table_auto_increment_max" + archive +
              ",column=\"n\"} 18446744073709551615",
          // Seven tables of 16 KiB, datastat among them, and orders.
          std::string("tablegrowth_schema_size_bytes{server=\"db:3306\",schema=\"shop\"} ") +
              std::to_string(7 * 16384 + (1 << 20) + 4096)})
        EXPECT_NE(file.find("\n" + line + "\n"), std::string::npos) << line << "\n" << file;
    // The size loop only checks the top and has no exception for a near key, so archive gets key
    // series but no size series.
    EXPECT_EQ(file.find("tablegrowth_table_size_bytes" + archive), std::string::npos) << file;
}

TEST(PrometheusLabel, EscapesBackslashQuoteAndLineFeed) {
    // Backslash, quote and line feed are each escaped with a backslash.
    EXPECT_EQ(prometheusLabel("a\\b\"c\nd"), "a\\\\b\\\"c\\nd");
    // A backtick and a valid multibyte character pass through unchanged.
    EXPECT_EQ(prometheusLabel("表`x"), "表`x");
    // The format is UTF-8 throughout: a byte that is not is written as visible text.
    EXPECT_EQ(prometheusLabel("bad\xff\xc3(x"), "bad\\\\xff\\\\xc3(x");
    // A complete two-byte sequence is kept as it is.
    EXPECT_EQ(prometheusLabel("caf\xc3\xa9"), "caf\xc3\xa9");
}

}  // namespace
}  // namespace tablegrowth
