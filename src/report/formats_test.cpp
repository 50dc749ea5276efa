// The report's text forms: display widths, the terminal's columns and sparklines, CSV fields,
// Prometheus labels and HTML escapes.

#include <gtest/gtest.h>

#include "report/csv_report.h"
#include "report/display_width.h"
#include "report/html_report.h"
#include "report/prometheus_report.h"
#include "report/terminal_report.h"

namespace tablegrowth {
namespace {

TEST(DisplayWidth, CountsTerminalCells) {
    EXPECT_EQ(displayWidth("orders"), 6u);
    EXPECT_EQ(displayWidth("客户表"), 6u);
    // A combining accent takes no cell of its own, so e with its accent is one cell wide.
    EXPECT_EQ(displayWidth("e\xCC\x81"), 1u);  // e and a combining accent
    // A byte that is not valid UTF-8 still counts as one cell.
    EXPECT_EQ(displayWidth("\xFF"), 1u);
    // Each Chinese character takes two cells, so "客户" is four wide and gets two spaces to reach
    // six; with true the padding goes in front instead.
    EXPECT_EQ(padded("客户", 6), "客户  ");
    EXPECT_EQ(padded("12", 5, true), "   12");
}

TEST(TerminalReport, AlignsChineseNamesByDisplayWidth) {
    GrowthSummary summary;
    summary.schema = "shop";
    summary.firstDay = *dayOfKey(261201);
    summary.lastDay = *dayOfKey(261202);
    summary.censusDays = {summary.firstDay, summary.lastDay};
    TableGrowth wide;
    wide.name = "客户表";
    wide.rowsNow = 12;
    wide.change = 2;
    wide.perDay = 2;
    wide.daily = {10, 12};
    TableGrowth narrow = wide;
    narrow.name = "ab";
    narrow.isNew = true;
    summary.tables = {wide, narrow};
    summary.totalRows = 24;
    summary.totalChange = 4;
    // Both names end at the same cell: "客户表" is six cells wide, so it gets four fewer spaces than
    // "ab".
    EXPECT_EQ(terminalReport(summary, "", 20, false),
              "shop: 2026-12-01 to 2026-12-02 (2 days, 2 with a census), 2 tables, 24 rows (+4)\n"
              "table   rows  change  per day  %  trend\n"
              "客户表    12      +2     +2.0     ▁█\n"
              "ab        12      +2     +2.0     ▁█     new\n");
    // With colour on, a positive change is wrapped in the green escape and a reset.
    EXPECT_NE(terminalReport(summary, "", 1, true).find("\x1b[32m    +2\x1b[0m"),
              std::string::npos);
}

TEST(Sparkline, ScalesBetweenLowestAndHighest) {
    EXPECT_EQ(sparkline({1, 2, 3, 4, 5, 6, 7, 8}), "▁▂▃▄▅▆▇█");
    // A missing day shows as a space, and equal values all take the lowest block.
    EXPECT_EQ(sparkline({5, std::nullopt, 5}), "▁ ▁");
    EXPECT_EQ(sparkline({}), "");
}

TEST(CsvField, QuotesWhereRfc4180Requires) {
    EXPECT_EQ(csvField("orders"), "orders");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
    // Non-ASCII text needs no quoting.
    EXPECT_EQ(csvField("订单"), "订单");
}

TEST(PrometheusLabel, EscapesBackslashQuoteAndLineFeed) {
    EXPECT_EQ(prometheusLabel("a\\b\"c\nd"), "a\\\\b\\\"c\\nd");
    // Only backslash, quote and line feed are escaped; a backtick and Chinese characters pass
    // through as they are.
    EXPECT_EQ(prometheusLabel("表`x"), "表`x");
}

TEST(HtmlEscaped, WritesMarkupCharactersAsReferences) {
    EXPECT_EQ(htmlEscaped("<b>&\"'"), "&lt;b&gt;&amp;&quot;&#39;");
}

}  // namespace
}  // namespace tablegrowth
