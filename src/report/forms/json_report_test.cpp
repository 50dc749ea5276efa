/*
 * Checks jsonReport on the fixture history by finding expected fragments in its output, and checks
 * jsonString on a string holding each kind of escape.
 */
#include "report/forms/json_report.h"

#include <gtest/gtest.h>

#include <string>

#include "history_fixture.h"

namespace tablegrowth {
namespace {

TEST(JsonReport, HoldsTheWindowTheTotalsAndEachTable) {
    History history = testing::fixtureHistory();
    // old_log is left out of the catalog, which marks it dropped. The totals lose its 500 rows,
    // giving 231 rows over 6 tables, and 7 catalogued tables of 16384 bytes, datastat among them,
    // give 114688.
    history.tablesNow = testing::catalogOf(history, 16384, {"old_log"});
    (*history.tablesNow)["fresh"].key = AutoIncrementKey{"n", "tinyint(3) unsigned", 200, 255};
    const std::string json = jsonReport(summarize(history), 1796050000);
    // The used share 0.780392 is 199/255 at six significant digits, as number prints it.
    for (const std::string& part : {
             std::string("{\"schema\":\"shop\",\"made_at\":1796050000,\"last_record_at\":"),
             std::string("\"window\":{\"first_day\":\"2026-12-01\",\"last_day\":\"2026-12-04\","
                         "\"days\":4,\"census_days\":[\"2026-12-01\",\"2026-12-03\","
                         "\"2026-12-04\"]}"),
             std::string("\"totals\":{\"tables\":6,\"rows\":231,\"change\":-463,"
                         "\"size_bytes\":114688}"),
             std::string("{\"name\":\"old_log\",\"comment\":\"\",\"rows\":0,\"rows_before\":500,"
                         "\"change\":-500,"),
             std::string("\"new\":false,\"shrinking\":false,\"dropped_after\":\"2026-12-03\","
                         "\"not_recorded_since\":null,\"daily\":[500,500,null],\"size\":null,"
                         "\"key\":null,\"reaches_record_limit_around\":null}"),
             std::string("\"key\":{\"column\":\"n\",\"type\":\"tinyint(3) unsigned\",\"next\":200,"
                         "\"maximum\":255,\"used\":0.780392,\"runs_out_around\":\"2026-12-23\"}"),
             // Names as stored, escaped as JSON strings.
             std::string("{\"name\":\"we\\\"ird,name\\\\\",\"comment\":\"a & b\","),
             std::string("{\"name\":\"=cmd|\\u001b[2J\xe2\x80\xae\","),
             std::string("\"datastat\":{\"name\":\"datastat\","),
         })
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    // The document ends with a line feed after its closing brace.
    EXPECT_TRUE(json.ends_with("}\n"));
}

TEST(JsonString, EscapesWhatJsonMust) {
    EXPECT_EQ(jsonString("a\"b\\c\n\x01\x7f表"), "\"a\\\"b\\\\c\\n\\u0001\\u007f表\"");
}

}  // namespace
}  // namespace tablegrowth
