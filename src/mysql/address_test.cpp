/*
 * Table-driven checks of serverAddressOf. One table holds host texts that must parse, with the
 * host, port and shown address each must yield. The other holds texts that must fail, with the
 * exact message each must give.
 */
#include "mysql/address.h"

#include <gtest/gtest.h>

namespace tablegrowth {
namespace {

TEST(ServerAddress, MadeFromTheHostTextAlone) {
    const struct {
        const char* host;
        const char* address;
        std::uint16_t port;
        const char* shown;
    } cases[] = {
        {"", "127.0.0.1", 3306, "127.0.0.1:3306"},
        {"db.example", "db.example", 3306, "db.example:3306"},
        {"db.example:3307", "db.example", 3307, "db.example:3307"},
        {"localhost", "localhost", 3306, "localhost:3306"},
        {"10.0.0.5:1", "10.0.0.5", 1, "10.0.0.5:1"},
        {"[::1]:3310", "::1", 3310, "[::1]:3310"},
        {"[fe80::1%eth0]:65535", "fe80::1%eth0", 65535, "[fe80::1%eth0]:65535"},
        {"::1", "::1", 3306, "[::1]:3306"},
        {"2001:db8::7", "2001:db8::7", 3306, "[2001:db8::7]:3306"},
        {"[::1]", "::1", 3306, "[::1]:3306"},
        {"数据库.example:3306", "数据库.example", 3306, "数据库.example:3306"},
    };
    for (const auto& c : cases) {
        // Names the host text in any failure inside the loop, since the table's rows have no lines
        // of their own in the report.
        SCOPED_TRACE(c.host);
        const auto address = serverAddressOf(c.host);
        // ASSERT rather than EXPECT: the checks below dereference the address, so a failed parse
        // must stop here, printing its message.
        ASSERT_TRUE(address.has_value()) << address.error().message;
        EXPECT_EQ(address->host, c.address);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->shown, c.shown);
    }
}

// Each case pins the whole message, including the quoted original text and the offending port
// part; "db:" shows an empty port as "".
TEST(ServerAddress, RefusesBadPorts) {
    const struct {
        const char* host;
        const char* error;
    } cases[] = {
        {"db:", "address \"db:\": invalid port \"\""},
        {"db:0", "address \"db:0\": invalid port \"0\""},
        {"db:65536", "address \"db:65536\": invalid port \"65536\""},
        {"db:mysql", "address \"db:mysql\": invalid port \"mysql\""},
        {"db:33 06", "address \"db:33 06\": invalid port \"33 06\""},
        {"[::1]:x", "address \"[::1]:x\": invalid port \"x\""},
        {"[::1", "address \"[::1\": missing ']'"},
        {"[::1]3306", "address \"[::1]3306\": unexpected text after ']'"},
    };
    for (const auto& c : cases) {
        const auto address = serverAddressOf(c.host);
        ASSERT_FALSE(address.has_value()) << c.host;
        EXPECT_EQ(address.error().message, c.error);
    }
}

}  // namespace
}  // namespace tablegrowth
