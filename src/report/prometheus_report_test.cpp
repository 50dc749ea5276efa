/*
 * Checks the node exporter text that prometheusReport builds from the shared fixture history,
 * compared byte for byte, and the label escaping that prometheusLabel applies. Because the first
 * test compares the whole output, any change to series order, HELP wording, label order or number
 * format shows up there. The second test fixes exactly which characters get escaped and which pass
 * through.
 */
#include "report/prometheus_report.h"

#include <gtest/gtest.h>

#include "report/report_fixture.h"

namespace tablegrowth {
namespace {

// Within each metric the series follow the fixture's table order. A table appears only in the
// metrics that carry a value for it, which is why old_log shows up in the window change alone.
TEST(PrometheusReport, ShowsTheFixtureWhole) {
    const History history = testing::fixtureHistory();
    // The expected label values show the escaping at work: a double quote inside a name becomes
    // backslash-quote and a backslash becomes two backslashes. Non-ASCII names and other bytes
    // pass through unchanged.
    EXPECT_EQ(
        prometheusReport(history, summarize(history)),
        "# HELP tablegrowth_table_rows Rows of the table at its last census.\n"
        "# TYPE tablegrowth_table_rows gauge\n"
        "tablegrowth_table_rows{schema=\"shop\",table=\"orders\"} 130\n"
        "tablegrowth_table_rows{schema=\"shop\",table=\"fresh\"} 9\n"
        "tablegrowth_table_rows{schema=\"shop\",table=\"客户表\"} 47\n"
        "tablegrowth_table_rows{schema=\"shop\",table=\"archive\"} 41\n"
        "tablegrowth_table_rows{schema=\"shop\",table=\"=cmd|\x1b[2J\xe2\x80\xae"
        "\"} 3\n"
        "tablegrowth_table_rows{schema=\"shop\",table=\"we\\\"ird,name\\\\\"} 1\n"
        "# HELP tablegrowth_table_rows_change_1d Change of the table's rows since the census of "
        "the day before the last.\n"
        "# TYPE tablegrowth_table_rows_change_1d gauge\n"
        "tablegrowth_table_rows_change_1d{schema=\"shop\",table=\"orders\"} 20\n"
        "tablegrowth_table_rows_change_1d{schema=\"shop\",table=\"fresh\"} 2\n"
        "tablegrowth_table_rows_change_1d{schema=\"shop\",table=\"客户表\"} -2\n"
        "tablegrowth_table_rows_change_1d{schema=\"shop\",table=\"archive\"} 1\n"
        "tablegrowth_table_rows_change_1d{schema=\"shop\",table=\"=cmd|\x1b[2J\xe2\x80\xae"
        "\"} 0\n"
        "tablegrowth_table_rows_change_1d{schema=\"shop\",table=\"we\\\"ird,name\\\\\"} 0\n"
        "# HELP tablegrowth_table_rows_change_window Change of the table's rows between the first "
        "and the last census of the window.\n"
        "# TYPE tablegrowth_table_rows_change_window gauge\n"
        "tablegrowth_table_rows_change_window{schema=\"shop\",table=\"orders\",days=\"4\"} 30\n"
        "tablegrowth_table_rows_change_window{schema=\"shop\",table=\"fresh\",days=\"4\"} 9\n"
        "tablegrowth_table_rows_change_window{schema=\"shop\",table=\"客户表\",days=\"4\"} -3\n"
        "tablegrowth_table_rows_change_window{schema=\"shop\",table=\"archive\",days=\"4\"} 1\n"
        "tablegrowth_table_rows_change_window{schema=\"shop\",table=\"old_log\",days=\"4\"} 0\n"
        "tablegrowth_table_rows_change_window{schema=\"shop\",table=\"=cmd|\x1b[2J\xe2\x80\xae"
        "\",days=\"4\"} 0\n"
        "tablegrowth_table_rows_change_window{schema=\"shop\",table=\"we\\\"ird,name\\\\\",days="
        "\"4\"} 0\n"
        "# HELP tablegrowth_last_record_timestamp_seconds When the newest growth record was "
        "stored, in seconds since the Unix epoch.\n"
        "# TYPE tablegrowth_last_record_timestamp_seconds gauge\n"
        "tablegrowth_last_record_timestamp_seconds{schema=\"shop\"} 1796000027\n");
}

// Exactly three characters are escaped. The worked case turns a, backslash, b, quote, c, line
// feed, d into the same letters with each of those three prefixed by a backslash and the line feed
// written as backslash-n. A backtick and multibyte UTF-8 stay as they are.
TEST(PrometheusLabel, EscapesBackslashQuoteAndLineFeed) {
    EXPECT_EQ(prometheusLabel("a\\b\"c\nd"), "a\\\\b\\\"c\\nd");
    EXPECT_EQ(prometheusLabel("表`x"), "表`x");
}

}  // namespace
}  // namespace tablegrowth
