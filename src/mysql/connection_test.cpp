/*
 * Checks that applyOptions succeeds on options the client library accepts and, once one option it
 * refuses is added among them, fails with a message naming both the address and that option.
 */
#include "mysql/connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tablegrowth {
namespace {

TEST(ClientOptions, ARefusedOptionIsNamed) {
    std::unique_ptr<MYSQL, MysqlCloser> mysql(mysql_init(nullptr));
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const std::vector<ClientOption> accepted = {
        {MYSQL_OPT_PROTOCOL, &protocol, "MYSQL_OPT_PROTOCOL"},
        {MYSQL_SET_CHARSET_NAME, "utf8mb4", "MYSQL_SET_CHARSET_NAME"}};
    EXPECT_TRUE(applyOptions(mysql.get(), accepted, "db:3306").has_value());
    std::vector<ClientOption> refused = accepted;
    // An option of the interface that this library does not implement.
    refused.insert(refused.begin() + 1,
                   {MYSQL_OPT_GUESS_CONNECTION, nullptr, "MYSQL_OPT_GUESS_CONNECTION"});
    const auto applied = applyOptions(mysql.get(), refused, "db:3306");
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().message,
              "connect to db:3306: the client library refused the option "
              "MYSQL_OPT_GUESS_CONNECTION");
}

}  // namespace
}  // namespace tablegrowth
