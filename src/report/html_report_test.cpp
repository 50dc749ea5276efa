#include "report/html_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "report/report_fixture.h"
#include "test_text.h"

namespace tablegrowth {
namespace {

namespace fs = std::filesystem;

TEST(HtmlReport, ShowsTheFixtureWhole) {
    // The page is long: it is kept beside this test. When a change to the page is meant,
    // copy the page this test writes over it, after a look in a browser.
    const fs::path expected =
        fs::path(TABLEGROWTH_SOURCE_DIR) / "src/report/testdata/fixture_report.html";
    const std::string page = htmlReport(summarize(testing::fixtureHistory()), 20, 1796050000);
    if (page != testing::fileText(expected)) {
        const fs::path written = fs::path(::testing::TempDir()) / "fixture_report.html";
        std::ofstream(written, std::ios::binary) << page;
        ADD_FAILURE() << "the page differs from " << expected << "; it is in " << written;
    }
}

TEST(HtmlEscaped, WritesMarkupCharactersAsReferences) {
    EXPECT_EQ(htmlEscaped("<b>&\"'"), "&lt;b&gt;&amp;&quot;&#39;");
}

}  // namespace
}  // namespace tablegrowth
