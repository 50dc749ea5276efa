#pragma once

// What the report's end-to-end tests share: the real binary against a datastat built to hold
// the traps of a real history (a missed day, two runs on one day, a new, a dropped and a
// shrinking table, Chinese names), on the sandbox server.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datastat/growth_table.h"
#include "harness.h"
#include "mysql/database.h"
#include "sandbox.h"

namespace tablegrowth {

namespace fs = std::filesystem;
using testing::adminExecute;
using testing::adminLogin;
using testing::kStamp;
using testing::ProgramRun;
using testing::runCommand;
using testing::runProgram;
using testing::sandbox;
using testing::writeAppYml;

// One schema of its own per test, read by a login of its own that may only read, and a
// scratch folder with an app.yml for that login.
class ReportTest : public testing::SchemaTest {
protected:
    ReportTest() : SchemaTest("tg_report_") {}
    void SetUp() override {
        SchemaTest::SetUp();
        // A login of its own that may only read: the report needs no more.
        adminExecute({"DROP USER IF EXISTS '" + schema_ + "'@'%'",
                      "CREATE USER '" + schema_ + "'@'%' IDENTIFIED BY 'report-Pass-9'",
                      "GRANT SELECT ON `" + schema_ + "`.* TO '" + schema_ + "'@'%'"});
        writeConfig(schema_, "report-Pass-9");
    }
    void TearDown() override {
        adminExecute({"DROP USER IF EXISTS '" + schema_ + "'@'%'"});
        SchemaTest::TearDown();
    }

    void writeConfig(const std::string& user, const std::string& password) {
        Mysql mysql = settings();
        mysql.User = user;
        mysql.Password = password;
        writeAppYml(folder_, mysql);
    }

    // The moment `hour`:`minute` local time on `day`, as Unix seconds.
    static std::int64_t localMoment(Day day, int hour, int minute = 0) {
        const std::chrono::year_month_day date(day);
        std::tm moment{};
        moment.tm_year = static_cast<int>(date.year()) - 1900;
        moment.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
        moment.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
        moment.tm_hour = hour;
        moment.tm_min = minute;
        moment.tm_isdst = -1;
        return std::mktime(&moment);
    }

    // The week of 2026-12-01 to 2026-12-07 as the census would have recorded it, with the
    // 4th missed; each record stored at noon of its day, local time. With `lastKey`, the
    // census stopped after that day.
    void recordAWeek(int lastKey = 261207) {
        // The tables exist, as the catalog shows them: none of them was dropped.
        sql({"CREATE TABLE orders (id INT)", "CREATE TABLE `客户表` (id INT)",
             "CREATE TABLE old_log (id INT)", "CREATE TABLE new_table (id INT)"});
        Database admin(adminLogin(schema_));
        ensureGrowthTable(admin);
        auto add = [&](const std::string& name, const std::string& comment, int count, int key) {
            if (key > lastKey) return;
            const Day day = *dayOfKey(key);
            const auto inserted = insertRecord(admin, {.schema = schema_,
                                                       .name = name,
                                                       .comment = comment,
                                                       .count = count,
                                                       .day = day,
                                                       .storedAt = localMoment(day, 12)});
            ASSERT_TRUE(inserted.has_value()) << inserted.error().message;
        };
        for (int day : {261201, 261202, 261203, 261205, 261206, 261207}) {
            const int n = day - 261201;
            add("orders", "订单, \"all\"", 100 + 10 * n, day);
            add("客户表", "客户", 50 - n, day);
            if (day <= 261205) add("old_log", "", 500, day);
            if (day >= 261205) add("new_table", "", 7 * (n - 3), day);
        }
        add("orders", "订单, \"all\"", 300, 261207);  // a second run on the last day
        add("orders", "订单, \"all\"", 999, 261130);  // before the window
    }

    // The census itself at the local time `moment` ("2026-12-03 00:30:00"), with the admin
    // login that may create and write, in a folder of its own.
    ProgramRun census(const std::string& moment) {
        const fs::path folder = folder_ / "census";
        fs::create_directories(folder);
        writeAppYml(folder, settings());
        return censusAt(moment, folder);
    }

    ProgramRun report(const std::string& arguments) {
        return runProgram(TABLEGROWTH_REPORT_BINARY, folder_,
                          {.arguments = arguments, .fakeTime = "2026-12-07 18:00:00"});
    }
};

}  // namespace tablegrowth
