// TLS against the sandbox server, which offers it with the certificates of
// tests/tls/make-certificates and has a login that it takes over TLS only (REQUIRE SSL).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "configuration/config.h"
#include "harness.h"
#include "mysql/database.h"
#include "sandbox.h"

namespace tablegrowth {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::sandbox;
using testing::tlsFile;
using testing::writeAppYml;

// The session's cipher, as the server sees it; empty for a plain connection.
std::string sessionCipher(const Login& login) {
    // Each call opens its own connection, so the checks below each measure a fresh session.
    Database database(login);
    auto rows = database.query("SHOW SESSION STATUS LIKE 'Ssl_cipher'");
    // Any failure is returned as text starting with "failed: ", which is never empty; an empty
    // result therefore means a plain session.
    if (!rows) return "failed: " + rows.error().message;
    std::string cipher;
    for (;;) {
        const auto row = rows->next();
        if (!row) return "failed: " + row.error().message;
        // next() yields an error, false at the end of the rows, or true for a row; the value of
        // the last row read is returned.
        if (!*row) return cipher;
        // Column 1 is the Value column of SHOW STATUS; column 0 holds the variable's name.
        cipher = rows->text(1).value_or("");
    }
}

TEST(Tls, AVerifiedConnectionIsEncryptedAndAPlainOneStaysPlain) {
    const Login verified{.user = sandbox().tlsUser,
                         .password = sandbox().password,
                         .host = sandbox().host,
                         .tls = "verify",
                         .tlsCa = tlsFile("ca.pem")};
    // A failure also returns non-empty text, so this check alone cannot tell TLS from an error;
    // the next line rules the error out.
    EXPECT_FALSE(sessionCipher(verified).empty());
    EXPECT_EQ(sessionCipher(verified).find("failed"), std::string::npos) << sessionCipher(verified);
    // The certificate names localhost as well.
    Login byName = verified;
    // Same certificate and port, but the host is given by name rather than by address.
    byName.host = "localhost:" + std::to_string(sandbox().port);
    EXPECT_EQ(sessionCipher(byName).find("failed"), std::string::npos) << sessionCipher(byName);
    // Without the setting nothing changes: a plain connection, though the server offers TLS.
    EXPECT_EQ(sessionCipher(testing::adminLogin()), "");
}

// A FIFO where a CA file is expected, for as long as it lives.
struct CaFifo {
    CaFifo() {
        ::unlink(path.c_str());
        ::mkfifo(path.c_str(), 0600);
    }
    ~CaFifo() { ::unlink(path.c_str()); }
    CaFifo(const CaFifo&) = delete;
    CaFifo& operator=(const CaFifo&) = delete;
    // The pid keeps test programs that run at the same time from sharing one FIFO. As a default
    // member initialiser, path is set before the constructor body uses it.
    const std::string path =
        ::testing::TempDir() + "tablegrowth-ca-fifo-" + std::to_string(::getpid());
};

TEST(Tls, AServerCertificateThatDoesNotVerifyFailsTheConnection) {
    const CaFifo fifo;
    // Every expected message starts with this prefix, followed by the cause.
    const std::string shown = "connect to " + sandbox().host + ": ";
    struct Case {
        const char* name;
        Login login;
        std::string text;
    };
    std::vector<Case> cases = {
        // The server sends its CA along, which the client does not trust.
        {"a CA that did not sign it",
         {.tls = "verify", .tlsCa = tlsFile("other-ca.pem")},
         shown + "TLS: self-signed certificate in certificate chain"},
        {"the system's CAs alone (the test CA is not among them)",
         {.tls = "verify"},
         shown + "TLS: self-signed certificate in certificate chain"},
        {"a CA file that is not there",
         {.tls = "verify", .tlsCa = tlsFile("missing.pem")},
         shown + "cannot read " + tlsFile("missing.pem") + " (mysql.tls_ca)"},
        {"a setting other than off and verify", {.tls = "required"},
         shown + "mysql.tls is \"required\"; it must be off or verify"},
        {"a CA with TLS off", {.tls = "off", .tlsCa = tlsFile("ca.pem")},
         shown + "mysql.tls_ca is set but mysql.tls is off"},
        // Read as the CA, a FIFO would hold the run before any message.
        {"a FIFO as the CA", {.tls = "verify", .tlsCa = fifo.path},
         shown + "cannot read " + fifo.path + " (mysql.tls_ca): it is not a regular file"},
    };
    // Runs only where the sandbox reports IPv6. The case sets its own host, which the loop below
    // then keeps.
    if (sandbox().hasIpv6)
        cases.push_back({"an address the certificate does not name",
                         {.host = "[::1]:" + std::to_string(sandbox().port), .tlsCa = tlsFile("ca.pem")},
                         "connect to [::1]:" + std::to_string(sandbox().port) +
                             ": the server's certificate does not match ::1"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The TLS-only login and password are filled in after the list, the same for every case.
        c.login.user = sandbox().tlsUser;
        c.login.password = sandbox().password;
        if (c.login.host.empty()) c.login.host = sandbox().host;
        Database database(c.login);
        const auto outcome = database.query("SELECT 1");
        // An ASSERT here ends the test at the first case that does connect, before its message is
        // compared.
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().message, c.text);
    }
}

class TlsProgramTest : public testing::SchemaTest {
protected:
    TlsProgramTest() : SchemaTest("tg_tls_") {}
};

TEST_F(TlsProgramTest, CensusAndReportRunOverVerifiedTlsForALoginThatRequiresIt) {
    sql({"CREATE TABLE items (id INT)", "INSERT INTO items VALUES (1), (2)",
         "CREATE TABLE orders (id INT)"});
    Mysql mysql = settings();
    mysql.User = sandbox().tlsUser;
    writeAppYml(folder_, mysql);
    // A plain run must be refused first, so that the success below shows TLS made the difference
    // for this login.
    const ProgramRun refused = runProgram(TABLEGROWTH_BINARY, folder_);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Error 1045 (28000): Access denied for user '" + sandbox().tlsUser),
              std::string::npos)
        << refused.err;

    mysql.Tls = "verify";
    mysql.TlsCa = tlsFile("ca.pem");
    writeAppYml(folder_, mysql);
    const ProgramRun census = runProgram(TABLEGROWTH_BINARY, folder_);
    EXPECT_EQ(census.status, 0) << census.err;
    // A verified connection must also leave standard error empty, with no warnings.
    EXPECT_EQ(census.err, "");
    Database admin(testing::adminLogin(schema_));
    auto counted = admin.query("SELECT COUNT(*) FROM datastat");
    ASSERT_TRUE(counted) << counted.error().message;
    ASSERT_TRUE(counted->next().value_or(false));
    EXPECT_EQ(counted->text(0).value_or(""), "3");  // items, orders and datastat
#ifdef TABLEGROWTH_REPORT_BINARY
    // Built only when the report program is configured; then its CSV must list the items table
    // recorded just above.
    const ProgramRun report = runProgram(TABLEGROWTH_REPORT_BINARY, folder_, {.arguments = "--csv"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find(",items,"), std::string::npos) << report.out;
#endif
}

TEST_F(TlsProgramTest, TheTrustedCasAreTheSystemsWhateverTheEnvironmentSays) {
    sql({"CREATE TABLE items (id INT)"});
    Mysql mysql = settings();
    mysql.User = sandbox().tlsUser;
    mysql.Tls = "verify";
    writeAppYml(folder_, mysql);
    const std::string caFolder = std::filesystem::path(tlsFile("ca.pem")).parent_path().string();
    // If the program honoured these variables, they would make the test CA trusted and the
    // connection would succeed. The expected failure shows that, with tls_ca unset, only the
    // system's store is used.
    const ProgramRun run = runProgram(
        TABLEGROWTH_BINARY, folder_,
        {.environment = "SSL_CERT_FILE=" + tlsFile("ca.pem") + " SSL_CERT_DIR=" + caFolder});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("connect to " + mysql.Host +
                           ": TLS: self-signed certificate in certificate chain"),
              std::string::npos)
        << run.err;
}

// A listening socket on a free loopback port that accepts nothing: whether anyone connected.
class SilentListener {
public:
    SilentListener() {
        // The address is left at port 0 for bind, which lets the system pick a free port;
        // getsockname then reads that port back.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~SilentListener() { ::close(fd_); }
    bool wasReached() const {
        // The kernel completes connections into the backlog without any accept call. Accepting one
        // here tells whether anyone connected; each call takes at most one.
        const int accepted = ::accept(fd_, nullptr, nullptr);
        if (accepted < 0) return false;
        ::close(accepted);
        return true;
    }
    int port = 0;

private:
    int fd_ = -1;
};

TEST_F(TlsProgramTest, ATlsSettingThatCannotBeReadConnectsToNoOne) {
    const SilentListener listener;
    // The base login points at the listener, so any connection a program opened would be seen
    // there.
    const std::string login = "mysql:\n  host: 127.0.0.1:" + std::to_string(listener.port) +
                              "\n  user: u\n  password: \"p\"\n";
    const struct {
        std::string yaml;
        std::string logged;
    } cases[] = {
        {login + "  tls:\n    mode: verify\n",
         "mysql.tls could not be read (line 6: cannot unmarshal !!map into string); the tool "
         "does not connect without it"},
        {login + "  ssl_ca: /etc/ca.pem\n",
         "mysql.ssl_ca is not a setting; TLS is set with tls and tls_ca"},
        // Spellings that connected in clear: no value, beside mysql, behind an invisible
        // character, in a later document.
        {login + "  tls:\n", "mysql.tls has no value; it must be off or verify"},
        {login + "  tls: ~\n", "mysql.tls has no value; it must be off or verify"},
        {login + "  tls: # verify\n", "mysql.tls has no value; it must be off or verify"},
        {login + "tls: verify\n",
         "tls is not a setting at the top level; TLS is set with tls and tls_ca under mysql"},
        {login + "  \"\\u200btls\": verify\n",
         "mysql.\\u200btls is not a setting; TLS is set with tls and tls_ca"},
        {login + "---\nmysql:\n  tls: verify\n",
         "tls is written in a later YAML document, which is not read; the TLS settings go in "
         "the first"},
        // A !!binary key is the key it decodes to: read, and refused for its value.
        {login + "  !!binary dGxz: Verify\n",
         "mysql.tls is \"Verify\"; it must be off or verify"},
        // The password, aliased into the setting, is not quoted.
        {"mysql:\n  host: 127.0.0.1:" + std::to_string(listener.port) +
             "\n  user: u\n  password: &p Zq9-secret-value\n  tls: *p\n",
         "mysql.tls is not off or verify"},
    };
    // Every YAML case is run against each configured program.
    std::vector<const char*> binaries = {TABLEGROWTH_BINARY};
#ifdef TABLEGROWTH_REPORT_BINARY
    binaries.push_back(TABLEGROWTH_REPORT_BINARY);
#endif
    for (const auto& c : cases) {
        for (const char* binary : binaries) {
            SCOPED_TRACE(std::string(binary) + "\n" + c.yaml);
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before the program reads it.
            std::ofstream(folder_ / "app.yml") << c.yaml;
            // Bounded: a client that did connect would wait for a greeting for ever.
            const ProgramRun run = runProgram(std::string("timeout 20 ") + binary, folder_);
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("connect to 127.0.0.1:" + std::to_string(listener.port) +
                                   ": " + c.logged + "\n"),
                      std::string::npos)
                << run.err;
            // Checked after each run, so a connection is blamed on the binary and case that opened
            // it.
            EXPECT_FALSE(listener.wasReached()) << "a connection was opened";
            // The aliased password must not leak into the message, not even its first characters.
            EXPECT_EQ(run.err.find("Zq9"), std::string::npos) << run.err;
        }
    }
}

// A server that takes TLS connections only (a server of its own: the setting is global).
TEST(SlowTls, ACensusRecordsEveryTableOnAServerThatRequiresSecureTransport) {
    // A server of the test's own, because require_secure_transport is a global setting that would
    // affect every other test.
    testing::PrivateServer server("secure-transport");
    ASSERT_TRUE(server.started);
    ASSERT_TRUE(server.rootSql("SET GLOBAL require_secure_transport = ON; "
                               "CREATE DATABASE shop; CREATE TABLE shop.items (id INT); "
                               "INSERT INTO shop.items VALUES (1), (2), (3)"));
    // The pid keeps concurrent runs apart. remove_all clears a folder left behind by a run that
    // stopped before its end.
    const auto folder = std::filesystem::path(::testing::TempDir()) /
                        ("tablegrowth-secure-transport-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Mysql mysql{.Host = "127.0.0.1:" + std::to_string(server.port),
                .User = server.user,
                .Password = server.password,
                .Database = "shop"};
    writeAppYml(folder, mysql);
    // Without TLS settings, the census must be refused before the TLS run below is tried.
    const ProgramRun plain = runProgram(TABLEGROWTH_BINARY, folder);
    EXPECT_EQ(plain.status, 1);
    // MariaDB refuses a plain login there as it refuses a wrong password.
    EXPECT_NE(plain.err.find("Error 1045 (28000): Access denied"), std::string::npos) << plain.err;

    mysql.Tls = "verify";
    // The private server's own CA, found in the tls folder of its directory.
    mysql.TlsCa = server.directory + "/tls/ca.pem";
    writeAppYml(folder, mysql);
    const ProgramRun census = runProgram(TABLEGROWTH_BINARY, folder);
    EXPECT_EQ(census.status, 0) << census.err;
    // The census output shows a table's name and its count of rows; three rows were inserted
    // above.
    EXPECT_NE(census.out.find("-items : [3] \t:3"), std::string::npos) << census.out;
    EXPECT_NE(census.out.find("-datastat : "), std::string::npos) << census.out;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tablegrowth
