// Login methods a MariaDB server cannot offer, and how a failed run ends its connection, shown
// against a peer that speaks only the server's side of the login (tests/auth_peer.py).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "mysql/database.h"
#include "sandbox.h"

namespace tablegrowth {
namespace {

struct PeerRun {
    std::string error;   // what the handle reported for its first statement
    std::string report;  // the peer's JSON report
    int port = 0;
};

// What a TLS case adds: the certificate the peer presents (a name of
// tests/tls/make-certificates: "server", "expired" ...; none: the peer offers no TLS) and the
// client's TLS settings.
struct TlsCase {
    std::string certificate{};
    std::string tls{};
    std::string tlsCa{};
    /// The key the peer's SHA-2 methods use (a key of tests/tls/make-certificates: "server"),
    /// and the public key file the client names as the server's.
    std::string peerRsaKey{};
    std::string serverPublicKey{};
};

// What the client does against the peer listening on `port`: the failure it met, or empty.
using PeerClient = std::function<std::string(int port)>;

PeerRun againstPeer(const std::string& mode, const std::string& password, const TlsCase& tls,
                    const PeerClient& client) {
    // Tests run in parallel, each in a process of its own, several with the same mode.
    static int runs = 0;
    const std::string reportPath = ::testing::TempDir() + "tablegrowth-peer-" + mode + "-" +
                                   std::to_string(::getpid()) + "-" + std::to_string(++runs) +
                                   ".json";
    std::remove(reportPath.c_str());
    const std::string command = "/usr/bin/python3 " + testing::sourceDirectory() +
                                "/tests/auth_peer.py --mode " + mode + " --password '" + password +
                                "' --report " + reportPath +
                                (tls.certificate.empty()
                                     ? ""
                                     : " --tls-cert " + testing::tlsFile(tls.certificate + ".pem") +
                                           " --tls-key " + testing::tlsFile(tls.certificate + ".key")) +
                                (tls.peerRsaKey.empty()
                                     ? ""
                                     : " --rsa-key " + testing::tlsFile(tls.peerRsaKey + ".key"));
    FILE* peer = popen(command.c_str(), "r");
    PeerRun run;
    if (!peer) return run;
    char line[64] = {0};
    if (!fgets(line, sizeof line, peer)) {
        pclose(peer);
        return run;
    }
    run.port = std::stoi(line);
    run.error = client(run.port);
    pclose(peer);
    std::ifstream in(reportPath);
    std::stringstream text;
    text << in.rdbuf();
    run.report = text.str();
    std::remove(reportPath.c_str());
    return run;
}

// A handle's first statement against the peer; the handle closes as it goes.
PeerRun loginAgainstPeer(const std::string& mode, const std::string& password,
                         const TlsCase& tls = {}) {
    return againstPeer(mode, password, tls, [&](int port) {
        Database database(Login{.user = "census",
                                .password = password,
                                .host = "127.0.0.1:" + std::to_string(port),
                                .database = "shop",
                                .tls = tls.tls,
                                .tlsCa = tls.tlsCa,
                                .serverPublicKey = tls.serverPublicKey});
        auto outcome = database.query("SELECT 1");
        return outcome ? std::string() : outcome.error().message;
    });
}

TEST(LoginMethods, Sha2MethodsSendThePasswordRsaEncryptedWithTheServersKey) {
    const std::string password = "pässwörd-密码-42";
    for (const std::string mode : {"caching_sha2_full", "sha256"}) {
        SCOPED_TRACE(mode);
        const PeerRun run = loginAgainstPeer(mode, password);
        ASSERT_NE(run.port, 0);
        // The login went through; the peer then refuses every command.
        EXPECT_EQ(run.error, "Error 1105 (HY000): test peer answers no commands");
        EXPECT_NE(run.report.find("\"login\": \"ok\""), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("\"password\": \"p\\u00e4ssw\\u00f6rd-\\u5bc6\\u7801-42\""),
                  std::string::npos)
            << run.report;
        EXPECT_NE(run.report.find("\"clear\": false"), std::string::npos) << run.report;
    }
}

TEST(LoginMethods, WithTheServersKeyGivenThePasswordGoesOnlyToItsHolder) {
    const std::string password = "for-the-key-holder-7";
    // The peer's key is server.key; the client names its public key, or another.
    const PeerRun own = loginAgainstPeer(
        "caching_sha2_full", password,
        {.peerRsaKey = "server", .serverPublicKey = testing::tlsFile("server-public.pem")});
    ASSERT_NE(own.port, 0);
    EXPECT_EQ(own.error, "Error 1105 (HY000): test peer answers no commands");
    EXPECT_NE(own.report.find("\"password\": \"" + password + "\""), std::string::npos)
        << own.report;
    EXPECT_NE(own.report.find("\"key_requested\": false"), std::string::npos) << own.report;

    const PeerRun other = loginAgainstPeer(
        "caching_sha2_full", password,
        {.peerRsaKey = "server", .serverPublicKey = testing::tlsFile("self-signed-public.pem")});
    ASSERT_NE(other.port, 0);
    EXPECT_EQ(other.error, "Error 1045 (28000): test peer could not decrypt the password");
    EXPECT_NE(other.report.find("\"password\": null"), std::string::npos) << other.report;
    EXPECT_NE(other.report.find("\"key_requested\": false"), std::string::npos) << other.report;
    EXPECT_NE(other.report.find("\"clear\": false"), std::string::npos) << other.report;

    // A key file the library could not read would make it ask the peer after all: it fails
    // before any connection.
    Database missing(Login{.user = "census",
                           .password = password,
                           .host = "127.0.0.1:1",
                           .serverPublicKey = testing::tlsFile("missing-public.pem")});
    const auto refused = missing.query("SELECT 1");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "connect to 127.0.0.1:1: cannot read " +
                                           testing::tlsFile("missing-public.pem") +
                                           " (mysql.server_public_key)");
}

TEST(LoginMethods, OtherMethodsAreRefusedBeforeThePasswordLeaves) {
    const std::string password = "never-in-clear-0815";
    // The library frees the packet that asked for a switch, so only a method named in the
    // server's greeting can be named in the text.
    const std::string switchRefused =
        ": the server asked to switch to a login method other than mysql_native_password, "
        "caching_sha2_password and sha256_password, which is refused";
    const std::string clearRefused =
        ": the server asked for the login method 'mysql_clear_password', which is refused "
        "(only mysql_native_password, caching_sha2_password and sha256_password are used)";
    const struct {
        const char* mode;
        std::string text;
    } cases[] = {
        {"switch_clear", switchRefused},
        {"switch_old", switchRefused},
        {"switch_dialog", switchRefused},
        {"greet_clear", clearRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const PeerRun run = loginAgainstPeer(c.mode, password);
        ASSERT_NE(run.port, 0);
        EXPECT_EQ(run.error, "connect to 127.0.0.1:" + std::to_string(run.port) + c.text);
        EXPECT_NE(run.report.find("\"login\": \"refused\""), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("\"clear\": false"), std::string::npos) << run.report;
        EXPECT_EQ(run.error.find(password), std::string::npos);
    }
}

}  // namespace
}  // namespace tablegrowth

namespace tablegrowth {
namespace {

TEST(LoginMethods, AnErrorInPlaceOfTheGreetingKeepsWhatTheServerSent) {
    const struct {
        const char* mode;
        const char* text;
    } cases[] = {
        {"error_no_state",
         "Error 1130: Host '127.0.0.1' is not allowed to connect to this MariaDB server"},
        {"error_with_state", "Error 1040 (HY000): Too many connections"},
        // Its state arrives half a second after its first bytes.
        {"error_in_pieces", "Error 1040 (08004): Too many connections"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const PeerRun run = loginAgainstPeer(c.mode, "any-password");
        ASSERT_NE(run.port, 0);
        EXPECT_EQ(run.error, c.text);
    }
}

TEST(LoginMethods, AServerThatHangsUpDuringLoginIsNamedSo) {
    for (const std::string mode : {"hangup_at_greeting", "hangup_at_login"}) {
        SCOPED_TRACE(mode);
        const PeerRun run = loginAgainstPeer(mode, "any-password");
        ASSERT_NE(run.port, 0);
        EXPECT_EQ(run.error, "connect to 127.0.0.1:" + std::to_string(run.port) +
                                 ": the connection was closed by the server during login");
    }
}

TEST(LoginMethods, ALoginThatEndsBeforeTheGreetingSaysWhoEndedIt) {
    const struct {
        const char* mode;
        const char* text;
    } cases[] = {
        {"reset_at_accept", ": Connection reset by peer"},
        {"oversized_header",
         ": the client refused the server's first packet as malformed (its header announces "
         "16777215 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const PeerRun run = loginAgainstPeer(c.mode, "any-password");
        ASSERT_NE(run.port, 0);
        EXPECT_EQ(run.error, "connect to 127.0.0.1:" + std::to_string(run.port) + c.text);
    }
}

TEST(TlsLogin, AServerThatCannotProveItselfGetsNoLogin) {
    const std::string password = "never-sent-4711";
    const std::string ca = testing::tlsFile("ca.pem");
    const struct {
        const char* name;
        TlsCase tls;
        std::string text;
    } cases[] = {
        {"a server that offers no TLS", {.tls = "verify", .tlsCa = ca},
         ": the server does not offer TLS, which mysql.tls requires"},
        {"an expired certificate", {.certificate = "expired", .tlsCa = ca},
         ": TLS: certificate has expired"},
        {"a certificate for another name", {.certificate = "wrong-name", .tls = "verify", .tlsCa = ca},
         ": the server's certificate does not match 127.0.0.1"},
        {"a self-signed certificate", {.certificate = "self-signed", .tls = "verify"},
         ": TLS: self-signed certificate"},
        {"a certificate of another CA",
         {.certificate = "server", .tls = "verify", .tlsCa = testing::tlsFile("other-ca.pem")},
         ": TLS: unable to get local issuer certificate"},
        {"a private CA that the system does not know", {.certificate = "server", .tls = "verify"},
         ": TLS: unable to get local issuer certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PeerRun run = loginAgainstPeer("caching_sha2_full", password, c.tls);
        ASSERT_NE(run.port, 0);
        EXPECT_EQ(run.error, "connect to 127.0.0.1:" + std::to_string(run.port) + c.text);
        EXPECT_NE(run.report.find("\"login_sent\": false"), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("\"clear\": false"), std::string::npos) << run.report;
    }
}

TEST(TlsLogin, APeerThatAnswersTheTlsRequestInClearIsNamedSo) {
    const PeerRun run = loginAgainstPeer(
        "tls_in_clear", "never-sent-1618",
        {.certificate = "server", .tls = "verify", .tlsCa = testing::tlsFile("ca.pem")});
    ASSERT_NE(run.port, 0);
    EXPECT_EQ(run.error, "connect to 127.0.0.1:" + std::to_string(run.port) +
                             ": the server answered the request for TLS in clear (TLS: wrong "
                             "version number)");
    EXPECT_NE(run.report.find("\"login_sent\": false"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("\"clear\": false"), std::string::npos) << run.report;
}

// caching_sha2_password sends the password as it is inside TLS. The client library's
// sha256_password still asks for the server's key, inside TLS: the key then comes from the
// verified server, and the password is encrypted with it on top.
TEST(TlsLogin, Sha2MethodsSendThePasswordInsideTls) {
    const std::string password = "over-tls-2718";
    for (const auto& [mode, rsa] : {std::pair{"caching_sha2_full", "false"}, {"sha256", "true"}}) {
        SCOPED_TRACE(mode);
        const PeerRun run = loginAgainstPeer(
            mode, password,
            {.certificate = "server", .tls = "verify", .tlsCa = testing::tlsFile("ca.pem")});
        ASSERT_NE(run.port, 0);
        EXPECT_EQ(run.error, "Error 1105 (HY000): test peer answers no commands");
        EXPECT_NE(run.report.find("\"tls\": \"ok\""), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("\"rsa\": " + std::string(rsa)), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("\"password\": \"" + password + "\""), std::string::npos)
            << run.report;
    }
}

}  // namespace
}  // namespace tablegrowth

namespace tablegrowth {
namespace {

TEST(FailedRun, EndsItsConnectionWithoutTheQuitCommand) {
    // A handle that is closed says goodbye; a program whose run failed leaves its connection
    // to end with the process. The peer refuses every statement, so each run fails at the
    // first one it needs (for the census, the load after the ensure step).
    const PeerRun closed = loginAgainstPeer("native", "any-password");
    EXPECT_NE(closed.report.find("\"quit\": true"), std::string::npos) << closed.report;

    const std::filesystem::path folder = ::testing::TempDir() + "tablegrowth-failed-run-" +
                                         std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::vector<std::string> programs = {TABLEGROWTH_BINARY};
#ifdef TABLEGROWTH_REPORT_BINARY
    programs.push_back(TABLEGROWTH_REPORT_BINARY);
#endif
    for (const std::string& binary : programs) {
        SCOPED_TRACE(binary);
        testing::ProgramRun program;
        const PeerRun run = againstPeer("native", "any-password", {}, [&](int port) {
            testing::writeAppYml(folder, {.Host = "127.0.0.1:" + std::to_string(port),
                                          .User = "census",
                                          .Password = "any-password",
                                          .Database = "shop"});
            program = testing::runProgram(binary, folder);
            return std::string();
        });
        EXPECT_EQ(program.status, 1);
        EXPECT_NE(program.err.find("Error 1105 (HY000): test peer answers no commands"),
                  std::string::npos)
            << program.err;
        EXPECT_NE(run.report.find("\"login\": \"ok\""), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("\"quit\": false"), std::string::npos) << run.report;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tablegrowth
