// The census and the report together: what tablegrowth records on some days is what
// tablegrowth-report shows of them. A change to the records or the day key on either side
// shows here.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "harness.h"
#include "sandbox.h"

namespace tablegrowth {
namespace {

using testing::ProgramRun;
using testing::runProgram;

class RoundTripTest : public testing::SchemaTest {
protected:
    RoundTripTest() : SchemaTest("tg_trip_") {}
    void SetUp() override {
        SchemaTest::SetUp();
        testing::writeAppYml(folder_, settings());
    }

    void census(const std::string& day) {
        const ProgramRun run = censusAt(day + " 09:00:00", folder_);
        ASSERT_EQ(run.status, 0) << run.err;
    }
};

TEST_F(RoundTripTest, TheReportShowsWhatTheCensusRecorded) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1), (2), (3)",
         "CREATE TABLE orders (id INT)", "INSERT INTO orders VALUES (1), (2)",
         "CREATE TABLE gone (id INT)"});
    census("2026-12-01");
    sql({"INSERT INTO items VALUES (4), (5)", "DELETE FROM orders WHERE id = 1",
         "CREATE TABLE `数据` (id INT)", "INSERT INTO `数据` VALUES (1), (2), (3), (4)"});
    census("2026-12-02");
    // No census on the 3rd; two on the 4th, the later one with one row more.
    sql({"DROP TABLE gone", "INSERT INTO items VALUES (6), (7), (8), (9), (10)"});
    census("2026-12-04");
    sql({"INSERT INTO items VALUES (11)"});
    census("2026-12-04");

    const ProgramRun report =
        runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                   {.arguments = "--days 4 --csv", .fakeTime = "2026-12-04 18:00:00"});
    ASSERT_EQ(report.status, 0) << report.err;
    // datastat counts itself, as many records as the server had listed before it: its
    // lines are left out here.
    std::string shown;
    std::istringstream lines(report.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(",datastat,") == std::string::npos) shown += line + "\n";
    }
    const std::string s = schema_;
    EXPECT_EQ(shown,
              "date,schema,table,rows,change,days\r\n"
              "2026-12-01," +
                  s +
                  ",gone,0,,\r\n"
                  "2026-12-02," +
                  s +
                  ",gone,0,0,1\r\n"
                  "2026-12-01," +
                  s +
                  ",items,3,,\r\n"
                  "2026-12-02," +
                  s +
                  ",items,5,2,1\r\n"
                  "2026-12-04," +
                  s +
                  ",items,11,6,2\r\n"
                  "2026-12-01," +
                  s +
                  ",orders,2,,\r\n"
                  "2026-12-02," +
                  s +
                  ",orders,1,-1,1\r\n"
                  "2026-12-04," +
                  s +
                  ",orders,1,0,2\r\n"
                  "2026-12-02," +
                  s +
                  ",数据,4,,\r\n"
                  "2026-12-04," +
                  s + ",数据,4,0,2\r\n");
}

}  // namespace
}  // namespace tablegrowth
