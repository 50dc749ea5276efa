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
    EXPECT_EQ(refusedOption(mysql.get(), accepted), std::nullopt);
    std::vector<ClientOption> refused = accepted;
    // An option of the interface that this library does not implement.
    refused.insert(refused.begin() + 1,
                   {MYSQL_OPT_GUESS_CONNECTION, nullptr, "MYSQL_OPT_GUESS_CONNECTION"});
    EXPECT_EQ(refusedOption(mysql.get(), refused), "MYSQL_OPT_GUESS_CONNECTION");
}

}  // namespace
}  // namespace tablegrowth
