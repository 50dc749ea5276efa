#include "mysql/connection.h"

#include <errmsg.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "common/system_error.h"
#include "mysql/os.h"
#include "mysql/probe.h"
#include "mysql/tls.h"
#include "mysql/tls_library.h"

namespace tablegrowth {

namespace {

// The login methods a connection may use, and nothing else: the allowed-methods option, the
// check of a refused method's name and the refusal texts are all made from this list.
constexpr std::array<std::string_view, 3> kLoginMethods = {
    "mysql_native_password", "caching_sha2_password", "sha256_password"};

// The list as the library's option takes it: "a,b,c". The library matches it by substring, so
// a name that is part of one of these passes its check but finds no plugin and sends nothing.
const char* allowedMethodsOption() {
    static const std::string joined = [] {
        std::string text;
        for (std::string_view method : kLoginMethods) {
            if (!text.empty()) text += ',';
            text += method;
        }
        return text;
    }();
    return joined.c_str();
}

// The list as a sentence: "a, b and c".
std::string loginMethodsText() {
    std::string text;
    for (size_t i = 0; i < kLoginMethods.size(); ++i) {
        if (i > 0) text += i + 1 == kLoginMethods.size() ? " and " : ", ";
        text += kLoginMethods[i];
    }
    return text;
}

bool isAllowedMethod(std::string_view name) {
    return std::find(kLoginMethods.begin(), kLoginMethods.end(), name) != kLoginMethods.end();
}

void prepareClientLibrary() {
    static const bool ready = [] {
        // At start-up the library loads every plugin this variable names, from any path.
        forgetEnvironmentVariable("LIBMYSQL_PLUGINS");
        prepareTlsLibrary();
        mysql_library_init(0, nullptr, nullptr);
        return true;
    }();
    (void)ready;
}

// What the socket waits learn while a connection is being opened, as far as the login's
// failure texts need it. An error sent in place of the greeting (host refused, too many
// connections) carries a SQLSTATE only if the server put one in; the library fills in "HY000"
// either way, and frees the packet before it could be asked.
struct Opening {
    /// The address being connected to, as failure texts name it.
    std::string shown{};
    /// Why the connection failed before the library read a byte of the server: the system's
    /// reason (refused, unreachable, reset), for which the library's own text carries a stale
    /// error number, or the client's refusal of a malformed first packet.
    std::optional<Error> failure{};
    bool firstPacketSeen = false;
    /// The length the first packet's header announces, and what it is.
    std::uint32_t announcedLength = 0;
    bool isError = false;
    bool hasSqlState = false;
};

// The connection that openConnection is opening on this thread, if any.
thread_local Opening* openingConnection = nullptr;

// The protocol splits a packet of this length or more into several; a first packet is
// never that long.
constexpr std::uint32_t kSplitPacketLength = 0xFFFFFF;

// Looks at the server's first packet, left in place for the library: its header (length and
// number), its first byte and, for an error, its number and the "#" that starts a SQLSTATE.
// Waits until those bytes are in (or the connection ends), however the server sends them.
// A connection that failed before the first byte is failed here, with the system's reason.
int peekAtFirstPacket(SocketHandle socket, int ready, int timeoutMs, Opening& opening) {
    opening.firstPacketSeen = true;
    const auto start = peekArriving(socket, 5, timeoutMs);
    if (!start) {
        opening.failure = systemError("connect to " + opening.shown, start.error());
        return -1;
    }
    if (start->size() < 4) return ready;
    const auto byte = [&](size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>((*start)[i]));
    };
    opening.announcedLength = byte(0) | byte(1) << 8 | byte(2) << 16;
    if (opening.announcedLength >= kSplitPacketLength) {
        // Refused here rather than left to the library, which may instead wait for ever for
        // the 16 MB that were announced.
        opening.failure = Error{"connect to " + opening.shown +
                                ": the client refused the server's first packet as malformed "
                                "(its header announces " +
                                std::to_string(opening.announcedLength) + " bytes)"};
        errno = EPROTO;
        return -1;
    }
    opening.isError = start->size() >= 5 && byte(4) == 0xFF;
    if (!opening.isError) return ready;
    const auto bytes =
        peekArriving(socket, std::min<std::size_t>(8, 4 + opening.announcedLength), timeoutMs);
    opening.hasSqlState = bytes && bytes->size() >= 8 && (*bytes)[7] == '#';
    return ready;
}

// The library's waits for its socket, with two additions while a connection is being
// opened: a failed connect is reported with the system's reason, and once the connect has
// completed, the first packet is looked at before the library reads it. The server always
// speaks first, so waiting for it here is waiting the library would do next.
int waitForServer(my_socket socket, my_bool forReading, int timeoutMs) {
    const auto handle = static_cast<SocketHandle>(socket);
    Opening* opening = openingConnection;
    int failure = 0;
    const int ready = waitForSocket(handle, forReading, timeoutMs, failure);
    if (!opening) return ready;
    if (failure != 0 && !opening->failure)
        opening->failure = systemError("connect to " + opening->shown, failure);
    if (ready <= 0 || forReading || opening->firstPacketSeen) return ready;
    return peekAtFirstPacket(handle, ready, timeoutMs, *opening);
}

bool isServerError(unsigned code) {
    // Client-side codes: 2000-2999 (MySQL's range) and 5000-5999 (MariaDB's own).
    return !(code >= 2000 && code <= 2999) && !(code >= 5000 && code <= 5999);
}

bool breaksConnection(unsigned code) {
    return code == CR_SERVER_LOST || code == CR_SERVER_GONE_ERROR ||
           code == CR_SERVER_LOST_EXTENDED || code == CR_ERR_NET_READ || code == CR_ERR_NET_WRITE ||
           code == CR_COMMANDS_OUT_OF_SYNC;
}

Error serverError(unsigned code, const char* sqlstate, const char* message) {
    std::string text = "Error " + std::to_string(code);
    if (sqlstate && *sqlstate) text += std::string(" (") + sqlstate + ")";
    return {text + ": " + message, code};
}

// Whether the login failed before the client answered the greeting: the one packet read is
// the greeting. No public call tells; this reads the library's packet counter (`net.pkt_nr`),
// checked against MariaDB Connector/C 3.3 (as MariaDB 10.11 ships it). The refusal tests
// against the test peer break if the counter changes its meaning.
bool failedRightAfterGreeting(const MYSQL& mysql) {
    return mysql.net.pkt_nr == 1;
}

// The refused method, as the library's message names it: "Authentication plugin 'NAME'
// couldn't be found in restricted_auth plugin list." The library always names the method of
// the server's greeting, read from the greeting's packet; that is the refused method only
// when nothing was exchanged after the greeting. After a switch of methods the packet has
// been overwritten and the name is garbage, and the switch's target is lost with it.
std::string refusedMethod(const char* message) {
    const std::string_view text = message;
    const size_t open = text.find('\'');
    const size_t close = text.find("' couldn't", open == std::string_view::npos ? 0 : open + 1);
    if (open == std::string_view::npos || close == std::string_view::npos) return "";
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (name.empty() || name == "(null)" || isAllowedMethod(name)) return "";
    return std::string(name);
}

Error loginFailure(MYSQL& mysql, const ServerAddress& address, const Opening& opening) {
    const unsigned code = mysql_errno(&mysql);
    const bool lost = code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED;
    if (code == CR_CONNECTION_ERROR || code == CR_CONN_HOST_ERROR || code == CR_UNKNOWN_HOST ||
        code == CR_IPSOCK_ERROR || lost) {
        // The library's text carries a stale error number; the waits saw the system's reason.
        if (opening.failure) return *opening.failure;
    }
    if (code == CR_CONNECTION_ERROR || code == CR_CONN_HOST_ERROR || code == CR_UNKNOWN_HOST ||
        code == CR_IPSOCK_ERROR) {
        // Ask the system why, ourselves.
        if (auto reached = probeConnection(address.host, address.port, address.shown); !reached)
            return reached.error();
        return {"connect to " + address.shown + ": " + mysql_error(&mysql)};
    }
    if (lost) {
        // The library's text carries the error number of its non-blocking connect, which is
        // stale by now: the server accepted the connection, then simply hung up.
        return {"connect to " + address.shown +
                ": the connection was closed by the server during login"};
    }
    if (code == CR_SSL_CONNECTION_ERROR)
        return tlsFailure(mysql_error(&mysql), address.host, address.shown);
    if (code == CR_PLUGIN_NOT_ALLOWED) {
        // Only a refusal straight after the greeting names the method correctly; see
        // refusedMethod.
        const std::string method =
            failedRightAfterGreeting(mysql) ? refusedMethod(mysql_error(&mysql)) : std::string();
        if (method.empty())
            return {"connect to " + address.shown +
                    ": the server asked to switch to a login method other than " +
                    loginMethodsText() + ", which is refused"};
        return {"connect to " + address.shown + ": the server asked for the login method '" +
                method + "', which is refused (only " + loginMethodsText() + " are used)"};
    }
    if (isServerError(code)) {
        // In place of the greeting, only the server's packet tells whether it sent a state.
        const bool withoutState =
            opening.firstPacketSeen && opening.isError && !opening.hasSqlState;
        return serverError(code, withoutState ? "" : mysql_sqlstate(&mysql), mysql_error(&mysql));
    }
    return {"connect to " + address.shown + ": " + mysql_error(&mysql)};
}

}  // namespace

StatementFailure statementFailure(Connection& connection, unsigned code, const char* sqlstate,
                                  const char* message) {
    if (code == 0) {
        // A call failed without saying why: nothing is known of the connection any more.
        connection.broken = true;
        return {{"invalid connection"}, false};
    }
    if (code == CR_SERVER_GONE_ERROR) {
        // The command could not be sent: the server never saw it.
        connection.broken = true;
        return {{"driver: bad connection"}, true};
    }
    if (breaksConnection(code)) {
        connection.broken = true;
        return {{"invalid connection"}, false};
    }
    if (isServerError(code)) return {serverError(code, sqlstate, message), false};
    return {{message}, false};
}

std::optional<Error> unsendableLogin(const Login& login) {
    const struct {
        const std::string& text;
        const char* member;
    } texts[] = {{login.host, "mysql.host"},
                 {login.user, "mysql.user"},
                 {login.password, "mysql.password"},
                 {login.database, "mysql.database"},
                 {login.tlsCa, "mysql.tls_ca"}};
    for (const auto& [text, member] : texts) {
        if (text.find('\0') != std::string::npos)
            return Error{std::string(member) + " holds a NUL character"};
    }
    return std::nullopt;
}

std::expected<void, Error> applyOptions(MYSQL* mysql, const std::vector<ClientOption>& options,
                                        std::string_view shown) {
    for (const ClientOption& option : options) {
        if (mysql_optionsv(mysql, option.option, option.value) != 0)
            return std::unexpected(Error{"connect to " + std::string(shown) +
                                         ": the client library refused the option " + option.name});
    }
    return {};
}

std::expected<std::unique_ptr<Connection>, Error> openConnection(const Login& login,
                                                                 const ServerAddress& address) {
    prepareClientLibrary();
    // With an empty name the library would log in with the name of the operating system's
    // user instead.
    if (login.user.empty())
        return std::unexpected(
            Error{"connect to " + address.shown + ": no login name given (mysql.user is empty)"});

    const auto tls = tlsSettingOf(login);
    if (!tls)
        return std::unexpected(Error{"connect to " + address.shown + ": " + tls.error().message});
    // The library would only say "no such file", naming neither the file nor the setting.
    if (!tls->caFile.empty()) {
        if (const auto unreadable = unreadableCaFile(tls->caFile))
            return std::unexpected(Error{"connect to " + address.shown + ": " + *unreadable});
    }

    auto connection = std::make_unique<Connection>();
    connection->mysql.reset(mysql_init(nullptr));
    MYSQL* mysql = connection->mysql.get();
    if (!mysql) return std::unexpected(Error{"out of memory"});

    // Host, port, login and password are always passed, so the library's fallbacks to the
    // environment (MYSQL_PWD, MYSQL_TCP_PORT, MYSQL_UNIX_PORT, the account's own name) never
    // apply; the plugin folder is named for the same reason (MARIADB_PLUGIN_DIR). No option
    // file is read unless asked for.
    // Each option is needed for what the handle promises (the restricted login methods above
    // all), so a refused one fails the attempt rather than leaving the library's default.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const my_bool reconnect = 0;
    const unsigned localInfile = 0;
    std::vector<ClientOption> options = {
        {MYSQL_OPT_PROTOCOL, &protocol, "MYSQL_OPT_PROTOCOL"},
        {MYSQL_OPT_RECONNECT, &reconnect, "MYSQL_OPT_RECONNECT"},
        {MYSQL_OPT_LOCAL_INFILE, &localInfile, "MYSQL_OPT_LOCAL_INFILE"},
        {MYSQL_SET_CHARSET_NAME, "utf8mb4", "MYSQL_SET_CHARSET_NAME"},
        {MYSQL_PLUGIN_DIR, clientPluginFolder(), "MYSQL_PLUGIN_DIR"},
        {MARIADB_OPT_RESTRICTED_AUTH, allowedMethodsOption(), "MARIADB_OPT_RESTRICTED_AUTH"},
        {MARIADB_OPT_IO_WAIT, reinterpret_cast<const void*>(&waitForServer), "MARIADB_OPT_IO_WAIT"},
    };
    // Without TLS no TLS option is set at all: the library would otherwise use TLS where the
    // server offers it and fall back to a plain connection silently where not, and the
    // SHA-256 method would then send the password in clear. Without TLS the SHA-2 methods
    // fetch the server's RSA key and send the password encrypted with it.
    // With TLS, enforcing it together with the check of the certificate is what makes the
    // library refuse a server that offers none (enforcing alone falls back), and check the
    // certificate's name against the host; both happen before the login is sent. The SHA-2
    // caching method then sends the password inside TLS, without an RSA key; the library's
    // SHA-256 method still fetches the key, now from the verified server, and encrypts with it.
    const my_bool enforce = 1;
    if (tls->verify) {
        options.push_back({MYSQL_OPT_SSL_ENFORCE, &enforce, "MYSQL_OPT_SSL_ENFORCE"});
        options.push_back(
            {MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &enforce, "MYSQL_OPT_SSL_VERIFY_SERVER_CERT"});
        if (!tls->caFile.empty())
            options.push_back({MYSQL_OPT_SSL_CA, tls->caFile.c_str(), "MYSQL_OPT_SSL_CA"});
    }
    // The system's CAs by path: left to itself, the TLS library takes them from wherever
    // SSL_CERT_FILE and SSL_CERT_DIR say.
    const SystemCas system = systemCas();
    if (tls->verify && tls->caFile.empty()) {
        if (!system.file.empty())
            options.push_back({MYSQL_OPT_SSL_CA, system.file.c_str(), "MYSQL_OPT_SSL_CA"});
        if (!system.folder.empty())
            options.push_back(
                {MYSQL_OPT_SSL_CAPATH, system.folder.c_str(), "MYSQL_OPT_SSL_CAPATH"});
    }
    if (auto applied = applyOptions(mysql, options, address.shown); !applied)
        return std::unexpected(applied.error());

    Opening opening{.shown = address.shown};
    openingConnection = &opening;
    const bool connected =
        mysql_real_connect(mysql, address.host.c_str(), login.user.c_str(), login.password.c_str(),
                           login.database.empty() ? nullptr : login.database.c_str(), address.port,
                           nullptr, 0) != nullptr;
    openingConnection = nullptr;
    if (!connected) return std::unexpected(loginFailure(*mysql, address, opening));

    enableKeepAlive(static_cast<SocketHandle>(mysql_get_socket(mysql)));
    return connection;
}

bool isUsableWhileIdle(const Connection& connection) {
    if (connection.broken) return false;
    const my_socket socket = mysql_get_socket(connection.mysql.get());
    if (socket == static_cast<my_socket>(MARIADB_INVALID_SOCKET)) return false;
    return !peerHasGoneAway(static_cast<SocketHandle>(socket));
}

StatementFailure connectionFailure(Connection& connection) {
    MYSQL* mysql = connection.mysql.get();
    return statementFailure(connection, mysql_errno(mysql), mysql_sqlstate(mysql),
                            mysql_error(mysql));
}

StatementFailure preparedFailure(Connection& connection, MYSQL_STMT* statement) {
    // A row that fails to arrive leaves its failure on the connection, not on the statement:
    // the server's error sent in mid-stream, or the broken connection.
    if (mysql_stmt_errno(statement) == 0) return connectionFailure(connection);
    return statementFailure(connection, mysql_stmt_errno(statement), mysql_stmt_sqlstate(statement),
                            mysql_stmt_error(statement));
}

}  // namespace tablegrowth
