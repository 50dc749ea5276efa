#include "mysql/connection.h"

#include <errmsg.h>
#include <string_view>

#include "common/one_line_text.h"
#include "mysql/first_packet.h"
#include "mysql/login_methods.h"
#include "mysql/os.h"
#include "mysql/probe.h"
#include "mysql/tls.h"
#include "mysql/tls_library.h"

namespace tablegrowth {

namespace {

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
    // The server's text quotes names (a table's, a login's): one line, whatever they hold.
    return {text + ": " + oneLineText(message), code};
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
    if (code == CR_PLUGIN_NOT_ALLOWED) return refusedMethodFailure(mysql, address.shown);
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
    return {{oneLineText(message)}, false};
}

std::optional<Error> unsendableLogin(const Login& login) {
    const struct {
        const std::string& text;
        const char* member;
    } texts[] = {{login.host, "mysql.host"},
                 {login.user, "mysql.user"},
                 {login.password, "mysql.password"},
                 {login.database, "mysql.database"},
                 {login.tlsCa, "mysql.tls_ca"},
                 {login.serverPublicKey, "mysql.server_public_key"}};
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
        if (const auto unreadable = unreadableSettingFile(tls->caFile, "mysql.tls_ca"))
            return std::unexpected(Error{"connect to " + address.shown + ": " + *unreadable});
    }
    // A key file the library cannot read it takes for none, and asks the server for its key.
    if (!login.serverPublicKey.empty()) {
        if (const auto unreadable =
                unreadableSettingFile(login.serverPublicKey, "mysql.server_public_key"))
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
    // The SHA-2 methods encrypt the password with this key rather than with whatever key the
    // peer at the address sends; a file that holds no RSA public key fails the login.
    if (!login.serverPublicKey.empty())
        options.push_back({MYSQL_SERVER_PUBLIC_KEY, login.serverPublicKey.c_str(),
                           "MYSQL_SERVER_PUBLIC_KEY"});
    if (auto applied = applyOptions(mysql, options, address.shown); !applied)
        return std::unexpected(applied.error());

    Opening opening{.shown = address.shown};
    bool connected = false;
    {
        const WatchedOpening watched(opening);
        // The options stay with the handle when the login fails, so that its closing frees
        // them all (a failed connect would otherwise drop them, and leak the server's key).
        connected = mysql_real_connect(mysql, address.host.c_str(), login.user.c_str(),
                                       login.password.c_str(),
                                       login.database.empty() ? nullptr : login.database.c_str(),
                                       address.port, nullptr, CLIENT_REMEMBER_OPTIONS) != nullptr;
    }
    if (!connected) return std::unexpected(loginFailure(*mysql, address, opening));

    enableKeepAlive(static_cast<SocketHandle>(mysql_get_socket(mysql)));
    return connection;
}

std::expected<void, StatementFailure> setUpSession(const Login& login, Connection& connection) {
    if (connection.sessionSetUp || !login.lockWaitTimeoutSeconds) return {};
    const std::string set =
        "SET SESSION lock_wait_timeout = " + std::to_string(*login.lockWaitTimeoutSeconds);
    MYSQL* mysql = connection.mysql.get();
    if (mysql_real_query(mysql, set.data(), static_cast<unsigned long>(set.size())) != 0)
        return std::unexpected(connectionFailure(connection));
    connection.sessionSetUp = true;
    return {};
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
