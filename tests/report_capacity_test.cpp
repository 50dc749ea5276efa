// What the report says of a table's size and limits: the catalog's sizes and keys, and the
// day a table or its key reaches its limit at the growth datastat measured.

#include <string>
#include <vector>

#include "report_run.h"

namespace tablegrowth {
namespace {

class CapacityTest : public ReportTest {
protected:
    // A week of records of `name`, 2026-12-01 to 2026-12-07: `first` rows, then `perDay` more
    // each day, stored at noon.
    void recordWeek(const std::string& name, std::int64_t first, std::int64_t perDay) {
        Database admin(adminLogin(schema_));
        ensureGrowthTable(admin);
        for (int n = 0; n < 7; ++n) {
            const Day day = *dayOfKey(261201 + n);
            const auto stored = insertRecord(admin, {.schema = schema_,
                                                     .name = name,
                                                     .count = first + n * perDay,
                                                     .day = day,
                                                     .storedAt = localMoment(day, 12)});
            ASSERT_TRUE(stored.has_value()) << stored.error().message;
        }
    }

    // The value of the metrics line that starts with `series`, as text; empty when none does.
    static std::string sample(const std::string& metrics, const std::string& series) {
        const size_t at = metrics.find("\n" + series + " ");
        if (at == std::string::npos) return "";
        const size_t start = at + series.size() + 2;
        return metrics.substr(start, metrics.find('\n', start) - start);
    }

    // A figure of the catalog, as the admin login reads it.
    std::string catalogFigure(const std::string& column, const std::string& table) {
        Database admin(adminLogin(schema_));
        auto rows = admin.query("SELECT CAST(" + column +
                                    " AS CHAR) FROM INFORMATION_SCHEMA.TABLES WHERE "
                                    "TABLE_SCHEMA = ? AND TABLE_NAME = ?",
                                {schema_, table});
        EXPECT_TRUE(rows.has_value());
        EXPECT_TRUE(rows && rows->next().value_or(false));
        return rows ? rows->text(0).value_or("") : "";
    }
};

TEST_F(CapacityTest, SizesAndKeysAreTheCatalogsAndTheirLimitsHaveADate) {
    sql({"CREATE TABLE orders (id INT AUTO_INCREMENT PRIMARY KEY, note VARCHAR(200)) "
         "AUTO_INCREMENT = 2000000001",
         "CREATE TABLE tiny (id TINYINT UNSIGNED AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 200",
         "CREATE TABLE big (id BIGINT AUTO_INCREMENT PRIMARY KEY, KEY (id))",
         "INSERT INTO big () VALUES ()",
         "INSERT INTO orders (note) VALUES (REPEAT('x', 200))"});
    // Counts laid by hand: orders towards 2^31 rows at 1.2 M a day, tiny at one a day.
    recordWeek("orders", 2'000'000'000, 1'200'000);
    recordWeek("tiny", 10, 1);
    recordWeek("big", 1, 0);

    const ProgramRun run = report("--days 7 --prometheus metrics.prom");
    EXPECT_EQ(run.status, 0) << run.err;
    // 140,283,647 rows left at 1.2 M a day: 117 days after the 7th.
    EXPECT_NE(run.out.find("\norders reaches 2,147,483,647 rows, the most datastat can record, "
                           "around 2027-04-03 (at +1.20 M a day)\n"),
              std::string::npos)
        << run.out;
    // The next key is 2,000,000,002: 147,483,646 keys left, 123 days at the table's growth.
    EXPECT_NE(run.out.find("\norders.id (int(11)) has used 93.1% of its keys, up to "
                           "2,147,483,647; at the table's growth they run out around 2027-04-09 "
                           "(at +1.20 M a day)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\ntiny.id (tinyint(3) unsigned) has used 78.0% of its keys, up to "
                           "255; at the table's growth they run out around 2027-02-01 (at +1 a "
                           "day)\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("big.id"), std::string::npos) << "a key far from its end: " << run.out;
    EXPECT_EQ(run.out.find("GRANT"), std::string::npos) << run.out;

    const std::string metrics = testing::fileText(folder_ / "metrics.prom");
    const std::string labels = "server=\"" + sandbox().host + "\",schema=\"" + schema_ + "\"";
    for (const char* table : {"orders", "tiny", "big"}) {
        const std::string of = "{" + labels + ",table=\"" + table + "\"";
        EXPECT_EQ(sample(metrics, "tablegrowth_table_size_bytes" + of + ",component=\"data\"}"),
                  catalogFigure("DATA_LENGTH", table))
            << table;
        EXPECT_EQ(sample(metrics, "tablegrowth_table_size_bytes" + of + ",component=\"index\"}"),
                  catalogFigure("INDEX_LENGTH", table))
            << table;
        EXPECT_EQ(sample(metrics, "tablegrowth_table_auto_increment_next" + of + ",column=\"id\"}"),
                  catalogFigure("AUTO_INCREMENT", table))
            << table;
    }
    const std::string big = "{" + labels + ",table=\"big\",column=\"id\"}";
    EXPECT_EQ(sample(metrics, "tablegrowth_table_auto_increment_max" + big), "9223372036854775807");
    EXPECT_NE(sample(metrics, "tablegrowth_schema_size_bytes{" + labels + "}"), "");

    // One table shows its size and key below its days.
    const ProgramRun table = report("--days 7 --table tiny");
    EXPECT_NE(table.out.find("\nkey: id (tinyint(3) unsigned), next 200, 78.0% of its range "
                             "used\n"),
              std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("\nsize: "), std::string::npos) << table.out;
}

TEST_F(CapacityTest, WithoutTheCatalogTheGrantIsNamed) {
    sql({"CREATE TABLE orders (id INT AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 2000000001"});
    recordWeek("orders", 100, 10);
    adminExecute({"REVOKE SELECT ON `" + schema_ + "`.* FROM '" + schema_ + "'@'%'",
                  "GRANT SELECT ON `" + schema_ + "`.datastat TO '" + schema_ + "'@'%'"});
    const ProgramRun run = report("--days 7 --prometheus metrics.prom");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\norders   160     +60"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("\nsizes and keys: GRANT REFERENCES ON `" + schema_ +
                                  "`.* to the report's login shows them\n"))
        << run.out;
    EXPECT_EQ(run.out.find("size"), run.out.rfind("sizes and keys")) << "no size column";
    EXPECT_EQ(testing::fileText(folder_ / "metrics.prom").find("size_bytes"), std::string::npos);

    // REFERENCES on the schema reads no row and shows sizes and keys.
    adminExecute({"GRANT REFERENCES ON `" + schema_ + "`.* TO '" + schema_ + "'@'%'"});
    const ProgramRun told = report("--days 7");
    EXPECT_NE(told.out.find("\norders.id (int(11)) has used 93.1% of its keys"), std::string::npos)
        << told.out;
    EXPECT_EQ(told.out.find("GRANT"), std::string::npos) << told.out;
}

TEST_F(CapacityTest, PatternsAndRolesShowTheCatalogAndProcessDoesNot) {
    sql({"CREATE TABLE orders (id INT AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 2000000001"});
    recordWeek("orders", 100, 10);
    const std::string login = "'" + schema_ + "'@'%'";
    const auto seesTheCatalog = [&](const ProgramRun& run) {
        return run.status == 0 && run.out.find("GRANT") == std::string::npos &&
               run.out.find("\norders.id (int(11)) has used 93.1% of its keys") !=
                   std::string::npos;
    };
    // A pattern that covers the schema, as shared hosting grants: "\_" is "_" itself.
    std::string pattern;
    for (const char c : schema_.substr(0, schema_.size() - 3)) {
        if (c == '_') pattern += "\\";
        pattern += c;
    }
    adminExecute({"REVOKE SELECT ON `" + schema_ + "`.* FROM " + login,
                  "GRANT SELECT ON `" + pattern + "%`.* TO " + login});
    const ProgramRun byPattern = report("--days 7");
    EXPECT_TRUE(seesTheCatalog(byPattern)) << byPattern.out << byPattern.err;

    // A default role that holds the privilege.
    const std::string role = "r_" + schema_.substr(schema_.size() - 12);
    adminExecute({"REVOKE SELECT ON `" + pattern + "%`.* FROM " + login,
                  "DROP ROLE IF EXISTS " + role, "CREATE ROLE " + role,
                  "GRANT SELECT ON `" + schema_ + "`.* TO " + role, "GRANT " + role + " TO " + login,
                  "SET DEFAULT ROLE " + role + " FOR " + login});
    const ProgramRun byRole = report("--days 7");
    EXPECT_TRUE(seesTheCatalog(byRole)) << byRole.out << byRole.err;

    // SELECT on datastat alone and PROCESS, as monitoring logins have: the catalog shows none
    // of the tables, and none is taken for dropped.
    adminExecute({"DROP ROLE " + role, "GRANT SELECT ON `" + schema_ + "`.datastat TO " + login,
                  "GRANT PROCESS ON *.* TO " + login});
    const ProgramRun byProcess = report("--days 7");
    EXPECT_EQ(byProcess.status, 0) << byProcess.err;
    EXPECT_NE(byProcess.out.find("\norders   160     +60"), std::string::npos) << byProcess.out;
    EXPECT_EQ(byProcess.out.find("dropped"), std::string::npos) << byProcess.out;
    EXPECT_TRUE(byProcess.out.ends_with("\nsizes and keys: GRANT REFERENCES ON `" + schema_ +
                                        "`.* to the report's login shows them\n"))
        << byProcess.out;
}

TEST_F(CapacityTest, TheDayIndexOfTheDocsChangesNothingTheyRead) {
    sql({"CREATE TABLE orders (id INT AUTO_INCREMENT PRIMARY KEY)"});
    recordWeek("orders", 100, 10);
    const std::string before = report("--days 7 --csv").out;
    sql({"ALTER TABLE datastat ADD INDEX tablegrowth_day (_intday), ALGORITHM=INPLACE, "
         "LOCK=NONE"});
    EXPECT_EQ(report("--days 7 --csv").out, before);
    // The census of the 8th finds the 7th's count (160) through it: the empty table lost 160.
    const ProgramRun census = this->census("2026-12-08 00:30:00");
    EXPECT_EQ(census.status, 0) << census.err;
    Database admin(adminLogin(schema_));
    auto growth = admin.query(
        "SELECT CAST(_inccount AS CHAR) FROM datastat WHERE _name = 'orders' AND _intday = 261208");
    ASSERT_TRUE(growth.has_value());
    ASSERT_TRUE(growth->next().value_or(false));
    EXPECT_EQ(growth->text(0).value_or(""), "-160");
}

}  // namespace
}  // namespace tablegrowth
