/*
 * Table-driven checks of three things: how the TLS setting is read from a login, how the client
 * library's TLS errors are reworded, and how a statement's error becomes its text, the
 * connection's broken flag and whether it failed before running. SCOPED_TRACE tags a failing case
 * with its input.
 */
#include <gtest/gtest.h>

#include <errmsg.h>

#include <string>

#include "mysql/connection.h"
#include "mysql/tls.h"

namespace tablegrowth {
namespace {

TEST(TlsSetting, IsReadFromTheLoginAndNeverFallsBackToPlain) {
    // The password case shows that tls is compared with the password before it is quoted, so a
    // secret that landed in mysql.tls is never echoed. A tlsProblem wins even over tls verify.
    const struct {
        Login login;
        bool verify;
        std::string caFile;
        std::string error;  // empty: the setting is valid
    } cases[] = {
        {{}, false, "", ""},
        {{.tls = "off"}, false, "", ""},
        {{.tls = "verify"}, true, "", ""},
        {{.tlsCa = "/ca.pem"}, true, "/ca.pem", ""},
        {{.tls = "verify", .tlsCa = "/ca.pem"}, true, "/ca.pem", ""},
        {{.tls = "off", .tlsCa = "/ca.pem"}, false, "", "mysql.tls_ca is set but mysql.tls is off"},
        {{.tls = "required"}, false, "", "mysql.tls is \"required\"; it must be off or verify"},
        {{.tls = "Verify"}, false, "", "mysql.tls is \"Verify\"; it must be off or verify"},
        // An alias put the password here: not quoted.
        {{.password = "Zq9-secret", .tls = "Zq9-secret"}, false, "",
         "mysql.tls is not off or verify"},
        {{.tls = "verify", .tlsProblem = "mysql.ssl is not a setting"}, false, "",
         "mysql.ssl is not a setting"},
        {{.tlsProblem = "mysql.tls could not be read"}, false, "", "mysql.tls could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login.tls + " / " + c.login.tlsCa + " / " + c.login.tlsProblem);
        const auto setting = tlsSettingOf(c.login);
        // ASSERT_FALSE leaves the test on failure, so error() is read only when there is one.
        if (!c.error.empty()) {
            ASSERT_FALSE(setting.has_value());
            EXPECT_EQ(setting.error().message, c.error);
            continue;
        }
        // The streamed message shows why a login expected to be valid was refused.
        ASSERT_TRUE(setting.has_value()) << setting.error().message;
        EXPECT_EQ(setting->verify, c.verify);
        EXPECT_EQ(setting->caFile, c.caFile);
    }
}

TEST(TlsSetting, FailuresAreNamedAsTheOperatorCanActOnThem) {
    // The host is db and the shown address db:3306, so every expected text starts with the shown
    // address.
    const std::string where = "connect to db:3306: ";
    // Both library prefixes are stripped, and the Schannel case matches its code name anywhere in
    // the text. Reasons with no rule of their own keep the library's words after "TLS: ".
    const struct {
        const char* message;  // the client library's
        std::string text;
    } cases[] = {
        {"TLS/SSL error: SSL is required, but the server does not support it",
         where + "the server does not offer TLS, which mysql.tls requires"},
        {"SSL connection error: SSL is required, but the server does not support it",
         where + "the server does not offer TLS, which mysql.tls requires"},
        {"TLS/SSL error: Validation of SSL server certificate failed",
         where + "the server's certificate does not match db"},
        {"TLS/SSL error: The certificate's CN name does not match (CERT_E_CN_NO_MATCH)",
         where + "the server's certificate does not match db"},
        {"TLS/SSL error: certificate has expired", where + "TLS: certificate has expired"},
        {"TLS/SSL error: self-signed certificate in certificate chain",
         where + "TLS: self-signed certificate in certificate chain"},
        {"something else", where + "TLS: something else"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tlsFailure(c.message, "db", "db:3306").message, c.text) << c.message;
}

TEST(StatementFailure, TextAndWhetherTheConnectionIsBroken) {
    // Server codes leave the connection usable and read "Error CODE (SQLSTATE): message", with the
    // SQLSTATE left out when empty. Lost, out-of-sync and zero codes mark the connection broken.
    // Only server-gone also counts as before running, the one case withRetries tries again.
    const struct {
        unsigned code;
        const char* sqlstate;
        const char* message;
        std::string text;
        bool broken;
        bool beforeRunning;
    } cases[] = {
        {1146, "42S02", "Table 'shop.x' doesn't exist",
         "Error 1146 (42S02): Table 'shop.x' doesn't exist", false, false},
        {1317, "70100", "Query execution was interrupted",
         "Error 1317 (70100): Query execution was interrupted", false, false},
        {1040, "", "Too many connections", "Error 1040: Too many connections", false, false},
        {CR_SERVER_GONE_ERROR, "HY000", "MySQL server has gone away", "driver: bad connection",
         true, true},
        {CR_SERVER_LOST, "HY000", "Lost connection", "invalid connection", true, false},
        {CR_COMMANDS_OUT_OF_SYNC, "HY000", "Commands out of sync", "invalid connection", true,
         false},
        {0, "", "", "invalid connection", true, false},
        {CR_OUT_OF_MEMORY, "HY000", "Client run out of memory", "Client run out of memory",
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh Connection per case, so each broken flag comes from that case alone.
        Connection connection;
        const StatementFailure failure =
            statementFailure(connection, c.code, c.sqlstate, c.message);
        EXPECT_EQ(failure.error.message, c.text);
        EXPECT_EQ(connection.broken, c.broken);
        EXPECT_EQ(failure.beforeRunning, c.beforeRunning);
    }
}

}  // namespace
}  // namespace tablegrowth
