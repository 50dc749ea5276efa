// The census end to end: what it counts and records, day after day.

#include "census_run.h"

namespace tablegrowth {
namespace {

// Both tables and the view are in place before the first run, so there is no yesterday to compare
// with; items also carries a comment the record must keep.
TEST_F(CensusTest, FirstRunCreatesTheTableAndRecordsEveryBaseTable) {
    sql({"CREATE TABLE items (id INT) COMMENT '商品'", "INSERT INTO items VALUES (1), (2), (3)",
         "CREATE TABLE orders (id INT)", "CREATE VIEW items_view AS SELECT * FROM items"});
    // runOn fakes the clock to noon of the given day, so every key of this run is 240624 (yymmdd).
    const ProgramRun result = runOn("2024-06-24");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");

    // datastat is a base table of the schema by the time the listing runs, so it counts
    // itself: the records stored before it in the same run.
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    // One line for yesterday's map, then one per base table: items, orders and datastat. The view
    // adds no line.
    ASSERT_EQ(lines.size(), 4u) << result.out;
    // No run was made on 240623, so yesterday's map prints empty.
    EXPECT_EQ(lines[0], "map[]");
    std::vector<StoredRecord> stored = records();
    // One record per base table, in stored order; the loop uses that order as its index.
    ASSERT_EQ(stored.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = stored[i].name;
        // datastat's count equals its index i because it counts the records stored before it in
        // this run. For example, if it is listed third, i = 2 and it found the items and orders
        // records.
        const std::int64_t count = name == "items"    ? 3
                                   : name == "orders" ? 0
                                                      : static_cast<std::int64_t>(i);
        // Each line reads "day-name : [count] \t:growth". With nothing stored for yesterday,
        // growth equals count.
        EXPECT_EQ(lines[i + 1], "240624-" + name + " : [" + std::to_string(count) +
                                    "] \t:" + std::to_string(count));
        // datastat's expected comment is the table comment checked further down; orders has no
        // comment, so it is stored as "".
        const std::string comment = name == "items"      ? "商品"
                                    : name == "datastat" ? "数据增长记录"
                                                         : "";
        EXPECT_EQ(
            stored[i],
            (StoredRecord{
                .name = name, .comment = comment, .count = count, .growth = count, .day = 240624}));
    }
    EXPECT_EQ(result.out.find("items_view"), std::string::npos) << "views are not counted";

    // The layout is read over a separate admin login to the test's own schema.
    Database admin(adminLogin(schema_));
    auto layout = admin.query("SHOW CREATE TABLE datastat");
    ASSERT_TRUE(layout.has_value());
    ASSERT_TRUE(layout->next().value());
    const std::string created = layout->text(1).value();
    // The comparison stops at AUTO_INCREMENT=, because the value after it depends on how many rows
    // were already inserted.
    EXPECT_EQ(created.substr(0, created.find("AUTO_INCREMENT=")),
              "CREATE TABLE `datastat` (\n"
              "  `_id` int(11) NOT NULL AUTO_INCREMENT COMMENT '[主键]自增',\n"
              "  `_catalog` varchar(64) NOT NULL DEFAULT '' COMMENT '[所属database]',\n"
              "  `_name` varchar(64) NOT NULL DEFAULT '' COMMENT '[表名称]',\n"
              "  `_comment` varchar(64) NOT NULL DEFAULT '' COMMENT '[表描述]',\n"
              "  `_count` int(11) NOT NULL DEFAULT 0 COMMENT '[数据总量]',\n"
              "  `_inccount` int(11) NOT NULL DEFAULT 0 COMMENT '[数据增长量]',\n"
              "  `_intday` int(11) NOT NULL DEFAULT 0 COMMENT '[统计日期]',\n"
              "  `_time` datetime DEFAULT current_timestamp() COMMENT '[入库时间]',\n"
              "  PRIMARY KEY (`_id`)\n"
              ") ENGINE=InnoDB ");
    // The charset and the table comment follow AUTO_INCREMENT=, so they are searched for rather
    // than compared by position.
    EXPECT_NE(created.find("DEFAULT CHARSET=utf8mb3"), std::string::npos) << created;
    EXPECT_NE(created.find("COMMENT='数据增长记录'"), std::string::npos) << created;
}

TEST_F(CensusTest, GrowthIsMeasuredAgainstTheDayBeforeAcrossMonthEndsAndLeapDays) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1), (2), (3)",
         "CREATE TABLE orders (id INT)", "INSERT INTO orders VALUES (1), (2)"});
    // Two runs on the 28th with different counts: the one read last wins.
    ASSERT_EQ(runOn("2024-02-28").status, 0);
    // A second run on the same day, now with items at 4. Both runs leave records filed under
    // 240228.
    sql({"INSERT INTO items VALUES (4)"});
    ASSERT_EQ(runOn("2024-02-28").status, 0);

    // On the leap day, items grows to 6 and orders is emptied.
    sql({"INSERT INTO items VALUES (5), (6)", "DELETE FROM orders"});
    const ProgramRun leapDay = runOn("2024-02-29");
    EXPECT_EQ(leapDay.status, 0) << leapDay.err;
    // What datastat held when it counted itself depends on where the server listed it.
    EXPECT_EQ(leapDay.out.substr(0, leapDay.out.find('\n')),
              "map[datastat:" + lastCount("datastat", 240228) + " items:4 orders:2]");
    EXPECT_NE(leapDay.out.find("240229-items : [6] \t:6\n"), std::string::npos) << leapDay.out;
    EXPECT_NE(leapDay.out.find("240229-orders : [0] \t:0\n"), std::string::npos) << leapDay.out;
    std::vector<StoredRecord> stored = records();
    // growth = 6 − 4 = 2.
    EXPECT_TRUE(holds(stored, {.name = "items", .count = 6, .growth = 2, .day = 240229}));
    // count stays at its default 0 (orders is empty), and growth = 0 − 2 = −2.
    EXPECT_TRUE(holds(stored, {.name = "orders", .growth = -2, .day = 240229}));

    // The next day is in March, and its yesterday is the leap day.
    const ProgramRun march = runOn("2024-03-01");
    EXPECT_EQ(march.status, 0) << march.err;
    EXPECT_EQ(march.out.substr(0, march.out.find('\n')),
              "map[datastat:" + lastCount("datastat", 240229) + " items:6 orders:0]");
    stored = records();
    // growth defaults to 0 here: items held 6 on both 240229 and 240301.
    EXPECT_TRUE(holds(stored, {.name = "items", .count = 6, .day = 240301}));

    // A day without a run before it starts from nothing again.
    const ProgramRun later = runOn("2024-03-05");
    // Nothing is stored for 240304, so the map is empty and growth equals the full count of 6.
    EXPECT_EQ(later.out.substr(0, later.out.find('\n')), "map[]");
    stored = records();
    EXPECT_TRUE(holds(stored, {.name = "items", .count = 6, .growth = 6, .day = 240305}));
}

TEST_F(CensusTest, EqualRecordsOfOneDayCollapse) {
    // datastat_copy shares datastat's prefix, yet the map lists it as an entry of its own with 0.
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1)",
         "CREATE TABLE datastat_copy (id INT)"});
    ASSERT_EQ(runOn("2025-01-01").status, 0);
    ASSERT_EQ(runOn("2025-01-01").status, 0);
    const ProgramRun next = runOn("2025-01-02");
    EXPECT_EQ(next.status, 0);
    // items was recorded twice with 1: one entry; datastat twice with different counts: the
    // last wins.
    EXPECT_EQ(next.out.substr(0, next.out.find('\n')),
              "map[datastat:" + lastCount("datastat", 250101) + " datastat_copy:0 items:1]");
}

TEST_F(CensusTest, NamesThatDifferInCaseOrAccentsKeepTheirOwnYesterday) {
    // The column's collation takes these pairs for equal; each name must find its own count.
    sql({"CREATE TABLE cafe (i INT)", "CREATE TABLE `café` (i INT)", "CREATE TABLE CaseT (i INT)",
         "CREATE TABLE caset (i INT)", "INSERT INTO cafe VALUES (1), (2)",
         "INSERT INTO `café` VALUES (1), (2)", "INSERT INTO CaseT VALUES (1)",
         "INSERT INTO caset VALUES (1)"});
    // This run stores the 250310 counts that the next run looks up, name by name.
    ASSERT_EQ(runOn("2025-03-10").status, 0);
    const ProgramRun next = runOn("2025-03-11");
    ASSERT_EQ(next.status, 0) << next.err;
    // Byte order places uppercase before lowercase, and "café" (é is above ASCII) after "cafe".
    EXPECT_EQ(next.out.substr(0, next.out.find('\n')),
              "map[CaseT:1 cafe:2 café:2 caset:1 datastat:" + lastCount("datastat", 250310) + "]");
    const std::vector<StoredRecord> stored = records();
    // growth is left at 0 in each expected record, so every name must have found a yesterday equal
    // to its own count.
    for (const StoredRecord& record : {StoredRecord{.name = "cafe", .count = 2, .day = 250311},
                                       StoredRecord{.name = "café", .count = 2, .day = 250311},
                                       StoredRecord{.name = "CaseT", .count = 1, .day = 250311},
                                       StoredRecord{.name = "caset", .count = 1, .day = 250311}})
        EXPECT_TRUE(holds(stored, record));
}

TEST_F(CensusTest, NamesWithBackticksBlanksAndChineseAreCounted) {
    // A doubled backtick inside a quoted identifier is one backtick in the table's name.
    sql({"CREATE TABLE `we``ird name` (id INT) COMMENT 'back`tick'",
         "INSERT INTO `we``ird name` VALUES (1), (2)",
         "CREATE TABLE `数据 表` (id INT) COMMENT '中文注释'", "INSERT INTO `数据 表` VALUES (1)"});
    const ProgramRun result = runOn("2009-01-05");
    EXPECT_EQ(result.status, 0) << result.err;
    // The output prints the name with its single backtick and keeps the key's leading zero.
    EXPECT_NE(result.out.find("090105-we`ird name : [2] \t:2\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("090105-数据 表 : [1] \t:1\n"), std::string::npos) << result.out;
    const std::vector<StoredRecord> stored = records();
    // The day key 090105 is stored as the number it spells.
    EXPECT_TRUE(holds(
        stored,
        {.name = "we`ird name", .comment = "back`tick", .count = 2, .growth = 2, .day = 90105}));
    EXPECT_TRUE(holds(
        stored, {.name = "数据 表", .comment = "中文注释", .count = 1, .growth = 1, .day = 90105}));
}

TEST_F(CensusTest, LongCommentsAreStoredCutInsteadOfFailingTheRun) {
    std::string comment;
    for (int i = 0; i < 40; ++i) comment += "很长的";  // 120 characters
    // The emoji is four bytes in UTF-8, beyond what utf8mb3 (the charset checked above) holds. The
    // comment is now 121 characters long.
    comment = "😀" + comment;
    sql({"CREATE TABLE a_long (id INT) COMMENT '" + comment + "'",
         "CREATE TABLE b_after (id INT)"});
    const ProgramRun result = runOn("2024-06-24");
    EXPECT_EQ(result.status, 0) << result.err;
    // Expected: "?" in place of the emoji, followed by 63 three-byte characters (1 + 189 bytes),
    // which makes 64 characters, the width of `_comment`. The slice (i % 3) * 3 cycles through 很,
    // 长, 的.
    std::string stored = "?";
    for (int i = 0; stored.size() < 1 + 63 * 3; ++i)
        stored += std::string("很长的").substr((i % 3) * 3, 3);
    const std::vector<StoredRecord> found = records();
    EXPECT_TRUE(holds(found, {.name = "a_long", .comment = stored, .day = 240624}));
    // b_after, listed after the long comment, still has its record, so cutting the comment did not
    // stop the run.
    EXPECT_TRUE(holds(found, {.name = "b_after", .day = 240624}));
}

// The server's write timeout, set shorter for one test and put back after it.
class ShortNetWriteTimeout {
public:
    // The current global value is saved before the new one is set, so the destructor can put it
    // back.
    explicit ShortNetWriteTimeout(int seconds) {
        Database admin(adminLogin());
        auto rows = admin.query("SELECT @@GLOBAL.net_write_timeout");
        // If the value cannot be read, "60" is what gets restored.
        if (rows && rows->next().value_or(false)) previous_ = rows->text(0).value_or("60");
        adminExecute({"SET GLOBAL net_write_timeout = " + std::to_string(seconds)});
    }
    // Runs at scope exit, also when an ASSERT leaves the test body early.
    ~ShortNetWriteTimeout() { adminExecute({"SET GLOBAL net_write_timeout = " + previous_}); }

private:
    std::string previous_ = "60";
};

// Census tests that take long: CTest labels them slow.
class SlowCensusTest : public CensusTest {};

TEST_F(SlowCensusTest, OneSlowTableDoesNotEndTheListingOfABigSchema) {
    // 1,500 tables with comments of 2,048 Chinese characters: a listing of 9 MB, more than
    // the sockets between server and client hold.
    std::string comment;
    // 2,048 three-byte characters make about 6 KB per comment; across 1,500 tables that is about 9
    // MB.
    for (int i = 0; i < 2048; ++i) comment += "表";
    std::vector<std::string> statements;
    for (int i = 0; i < 1500; ++i)
        statements.push_back("CREATE TABLE t" + std::to_string(i) + " (id INT) COMMENT '" +
                             comment + "'");
    sql(statements);
    std::string first;
    {
        Database admin(adminLogin());
        auto rows = admin.query(
            "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ?", {schema_});
        // Takes the first table the server lists for this schema; this is the table the lock
        // targets.
        ASSERT_TRUE(rows && rows->next().value_or(false));
        first = rows->text(0).value();
    }

    // The first table listed is locked for longer than the server waits for a reader.
    const ShortNetWriteTimeout timeout(2);
    Database locker(adminLogin(schema_));
    // A WRITE lock held by another session blocks the program's COUNT(*) on that table.
    ASSERT_TRUE(locker.execute("LOCK TABLES `" + first + "` WRITE").has_value());
    ProgramRun result;
    // The run goes on its own thread so this one can watch and unlock. result is read only after
    // join.
    std::thread runner([&] { result = runOn("2024-06-24"); });
    bool waiting = false;
    // Polls up to 1,000 times, 10 ms apart (about 10 s), for the program's exact COUNT query on
    // the locked table to show up in the process list.
    for (int i = 0; i < 1000 && !waiting; ++i) {
        Database watcher(adminLogin());
        auto rows =
            watcher.query("SELECT 1 FROM information_schema.PROCESSLIST WHERE INFO = ? AND DB = ?",
                          {"SELECT COUNT(*) FROM `" + schema_ + "`.`" + first + "`", schema_});
        waiting = rows && rows->next().value_or(false);
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waiting) << "the run never counted " << first;
    // Keeps the lock well past the 2-second write timeout before releasing it.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_TRUE(locker.execute("UNLOCK TABLES").has_value());
    runner.join();

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // 1,500 tables plus datastat, one record each: the listing was read to its end.
    EXPECT_EQ(records().size(), 1501u);
}

}  // namespace
}  // namespace tablegrowth
