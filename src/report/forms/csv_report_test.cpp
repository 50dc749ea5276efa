/*
 * Checks csvReport against the whole fixture history, and checks that csvField quotes exactly
 * where RFC 4180 asks for it.
 */
#include "report/forms/csv_report.h"

#include <gtest/gtest.h>

#include "history_fixture.h"

namespace tablegrowth {
namespace {

// A table's first record in the window leaves change and days empty; a later one gives both, so
// 2026-12-03 after 2026-12-01 gives days 2. Tables come in byte order, so the UTF-8 name sorts
// after every ASCII one. The name that starts a formula gets its quote from spreadsheetSafe and is
// left unquoted, since it holds no comma, quote or line break.
TEST(CsvReport, ShowsTheFixtureWhole) {
    EXPECT_EQ(csvReport(summarize(testing::fixtureHistory())),
              "date,schema,table,rows,change,days\r\n"
              "2026-12-01,shop,'=cmd|\x1b[2J\xe2\x80\xae"
              ",3,,\r\n"
              "2026-12-03,shop,'=cmd|\x1b[2J\xe2\x80\xae"
              ",3,0,2\r\n"
              "2026-12-04,shop,'=cmd|\x1b[2J\xe2\x80\xae"
              ",3,0,1\r\n"
              "2026-12-03,shop,archive,40,,\r\n"
              "2026-12-04,shop,archive,41,1,1\r\n"
              "2026-12-01,shop,datastat,6,,\r\n"
              "2026-12-03,shop,datastat,13,7,2\r\n"
              "2026-12-04,shop,datastat,20,7,1\r\n"
              "2026-12-03,shop,fresh,7,,\r\n"
              "2026-12-04,shop,fresh,9,2,1\r\n"
              "2026-12-01,shop,old_log,500,,\r\n"
              "2026-12-03,shop,old_log,500,0,2\r\n"
              "2026-12-01,shop,orders,100,,\r\n"
              "2026-12-03,shop,orders,110,10,2\r\n"
              "2026-12-04,shop,orders,130,20,1\r\n"
              "2026-12-01,shop,\"we\"\"ird,name\\\",1,,\r\n"
              "2026-12-03,shop,\"we\"\"ird,name\\\",1,0,2\r\n"
              "2026-12-04,shop,\"we\"\"ird,name\\\",1,0,1\r\n"
              "2026-12-01,shop,客户表,50,,\r\n"
              "2026-12-03,shop,客户表,49,-1,2\r\n"
              "2026-12-04,shop,客户表,47,-2,1\r\n");
}

// A field with no comma, quote or line break passes unchanged, non-ASCII text included; any other
// is wrapped in quotes with each inner quote doubled.
TEST(CsvField, QuotesWhereRfc4180Requires) {
    EXPECT_EQ(csvField("orders"), "orders");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(csvField("订单"), "订单");
}

}  // namespace
}  // namespace tablegrowth
