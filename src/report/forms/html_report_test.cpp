/*
 * Tests htmlReport three ways: the fixture history against a page kept in the source tree, a
 * catalog that adds sizes and a key capacity note, and thousands of tables that each list must cut
 * at kMostListedTables. htmlEscaped is checked on its own.
 */
#include "report/forms/html_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "history_fixture.h"
#include "test_text.h"

namespace tablegrowth {
namespace {

namespace fs = std::filesystem;

TEST(HtmlReport, ShowsTheFixtureWhole) {
    // The page is long: it is kept beside this test. When a change to the page is meant,
    // copy the page this test writes over it, after a look in a browser.
    const fs::path expected =
        fs::path(TABLEGROWTH_SOURCE_DIR) / "src/report/forms/testdata/fixture_report.html";
    const std::string page = htmlReport(summarize(testing::fixtureHistory()), 20, 1796050000);
    if (page != testing::fileText(expected)) {
        const fs::path written = fs::path(::testing::TempDir()) / "fixture_report.html";
        // Binary mode keeps the page's bytes as htmlReport made them, so the written copy can
        // replace the expected file byte for byte.
        std::ofstream(written, std::ios::binary) << page;
        ADD_FAILURE() << "the page differs from " << expected << "; it is in " << written;
    }
}

TEST(HtmlReport, ShowsSizesAndLimitsWhereTheCatalogTellsThem) {
    History history = testing::fixtureHistory();
    // With a catalog the summary has totalBytes, and only then do the size column and the total
    // size in the header appear.
    history.tablesNow = testing::catalogOf(history, 2048);
    (*history.tablesNow)["fresh"].key = AutoIncrementKey{"n", "tinyint(3) unsigned", 200, 255};
    const std::string page = htmlReport(summarize(history), 20, 1796050000);
    EXPECT_NE(page.find("7 tables, 731 rows (+37), 16.0 KiB.</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<th class=\"n\">rows</th><th class=\"n\">size</th>"), std::string::npos);
    EXPECT_NE(page.find("\">9</td><td class=\"n size\">2.00 KiB</td>"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"capacity\">fresh.n (tinyint(3) unsigned) has used 78.0% of its "
                        "keys, up to 255; at the table&#39;s growth they run out around 2026-12-23 "
                        "(at +3 a day).</p>"),
              std::string::npos)
        << page;
}

TEST(HtmlReport, ListsABoundedNumberOfTables) {
    // Names by the thousand, each grown once and once unchanged: the page lists the first
    // of each kind and says how many more there are.
    HistoryBuilder builder("shop", dayOf(2026, 12, 1), dayOf(2026, 12, 2));
    std::int64_t id = 0;
    // Five more than the limit of each kind; top is 20, below kMostListedTables, so each list
    // stops at kMostListedTables and its more row says 5.
    const std::size_t each = kMostListedTables + 5;
    for (std::size_t i = 0; i < each; ++i) {
        for (const auto& [prefix, grown] : {std::pair{"grown_", 1}, {"still_", 0}}) {
            const std::string name = prefix + std::to_string(i);
            // Grown tables go from 10 to 11 rows and still ones stay at 10, so half land in the
            // folded unchanged list.
            builder.add({.id = ++id, .schema = "shop", .name = name, .count = 10,
                         .day = dayOf(2026, 12, 1)});
            builder.add({.id = ++id, .schema = "shop", .name = name, .count = 10 + grown,
                         .day = dayOf(2026, 12, 2)});
        }
    }
    const std::string page = htmlReport(summarize(builder.finish()), 20, 1796050000);
    std::size_t rows = 0;
    // Counts table rows by their opening markup, which the more row does not match because it
    // starts with a class.
    for (std::size_t at = page.find("<tr><td class=\"name\">"); at != std::string::npos;
         at = page.find("<tr><td class=\"name\">", at + 1))
        ++rows;
    EXPECT_EQ(rows, 2 * kMostListedTables);
    const std::string more = "<tr class=\"more\"><td class=\"name\" colspan=\"10\">and 5 more "
                             "tables (--csv lists every one)</td></tr>";
    const std::size_t first = page.find(more);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(page.find(more, first + 1), std::string::npos) << "the unchanged list too";
}

// Each of the five characters maps to its reference, the apostrophe to a numeric one.
TEST(HtmlEscaped, WritesMarkupCharactersAsReferences) {
    EXPECT_EQ(htmlEscaped("<b>&\"'"), "&lt;b&gt;&amp;&quot;&#39;");
}

}  // namespace
}  // namespace tablegrowth
