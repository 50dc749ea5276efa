#include "mysql/connection.h"

#include <cstring>
#include <errmsg.h>
#include <mariadb_version.h>

#include "mysql/os.h"

namespace tablegrowth {

namespace {

// The login methods a connection may use. The library matches this list by substring, so a
// name that is part of one of these passes its check but finds no plugin and sends nothing.
constexpr const char* kAllowedMethods =
    "mysql_native_password,caching_sha2_password,sha256_password";

void prepareClientLibrary() {
    static const bool ready = [] {
        // At start-up the library loads every plugin this variable names, from any path.
        forgetEnvironmentVariable("LIBMYSQL_PLUGINS");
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
           code == CR_SERVER_LOST_EXTENDED || code == CR_ERR_NET_READ ||
           code == CR_ERR_NET_WRITE || code == CR_COMMANDS_OUT_OF_SYNC;
}

std::string serverErrorText(unsigned code, const char* sqlstate, const char* message) {
    std::string text = "Error " + std::to_string(code);
    if (sqlstate && *sqlstate) text += std::string(" (") + sqlstate + ")";
    return text + ": " + message;
}

// The method the server asked for when the library refused it. The packet that asked is still
// in the read buffer: an authentication switch (0xFE, then the method's name) or, when the
// first method was refused, the server's greeting, whose last field names the method.
std::string requestedMethod(const MYSQL& mysql) {
    const unsigned char* packet = mysql.net.read_pos;
    const unsigned char* end = mysql.net.buff_end;
    if (!packet || !end || packet >= end) return "unknown";
    const auto textAt = [&](const unsigned char* at) -> std::string {
        if (at >= end) return "";
        const size_t length = strnlen(reinterpret_cast<const char*>(at), end - at);
        return std::string(reinterpret_cast<const char*>(at), length);
    };
    if (packet[0] == 0xFE) {
        const std::string name = textAt(packet + 1);
        return name.empty() ? "mysql_old_password" : name;
    }
    if (packet[0] != 10) return "unknown";
    // Greeting: version, server version text, connection id (4), scramble (8), filler (1),
    // capabilities (2), character set (1), status (2), capabilities (2), scramble length (1),
    // reserved (10), rest of the scramble (at least 13), method name.
    const unsigned char* at = packet + 1;
    at += textAt(at).size() + 1;
    at += 4 + 8 + 1 + 2 + 1 + 2 + 2;
    if (at >= end) return "unknown";
    const size_t scrambleLength = *at;
    at += 1 + 10;
    at += scrambleLength > 8 + 13 ? scrambleLength - 8 : 13;
    const std::string name = textAt(at);
    return name.empty() ? "unknown" : name;
}

DatabaseError loginFailure(MYSQL& mysql, const ServerAddress& address) {
    const unsigned code = mysql_errno(&mysql);
    if (code == CR_CONNECTION_ERROR || code == CR_CONN_HOST_ERROR || code == CR_UNKNOWN_HOST ||
        code == CR_IPSOCK_ERROR) {
        // The library's text carries a stale error number: ask the system why, ourselves.
        if (auto reason = unreachableReason(address.host, address.port, address.shown))
            return {*reason};
        return {"connect to " + address.shown + ": " + mysql_error(&mysql)};
    }
    if (code == CR_PLUGIN_NOT_ALLOWED) {
        return {"connect to " + address.shown + ": the server asked for the login method '" +
                requestedMethod(mysql) +
                "', which is refused (only mysql_native_password, caching_sha2_password and "
                "sha256_password are used)"};
    }
    if (isServerError(code)) return {serverErrorText(code, mysql_sqlstate(&mysql), mysql_error(&mysql))};
    return {"connect to " + address.shown + ": " + mysql_error(&mysql)};
}

}  // namespace

std::expected<std::unique_ptr<Connection>, DatabaseError> openConnection(
    const Login& login, const ServerAddress& address) {
    prepareClientLibrary();
    // With an empty name the library would log in with the name of the operating system's
    // user instead.
    if (login.user.empty())
        return std::unexpected(DatabaseError{"connect to " + address.shown +
                                             ": no login name given (mysql.user is empty)"});

    auto connection = std::make_unique<Connection>();
    connection->mysql.reset(mysql_init(nullptr));
    MYSQL* mysql = connection->mysql.get();
    if (!mysql) return std::unexpected(DatabaseError{"out of memory"});

    // Every setting is given here, so that neither option files nor the environment
    // (MYSQL_HOST, MYSQL_TCP_PORT, MYSQL_PWD, MARIADB_PLUGIN_DIR, ...) change the connection.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const my_bool reconnect = 0;
    const unsigned localInfile = 0;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MYSQL_OPT_RECONNECT, &reconnect);
    mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(mysql, MYSQL_PLUGIN_DIR, MARIADB_PLUGINDIR);
    mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, kAllowedMethods);
    // No TLS option is set: some fall back to a plain connection silently, and the SHA-256
    // method then sends the password in clear. Without TLS the SHA-2 methods fetch the
    // server's RSA key and send the password encrypted with it.

    if (!mysql_real_connect(mysql, address.host.c_str(), login.user.c_str(),
                            login.password.c_str(),
                            login.database.empty() ? nullptr : login.database.c_str(),
                            address.port, nullptr, 0))
        return std::unexpected(loginFailure(*mysql, address));

    enableKeepAlive(static_cast<SocketHandle>(mysql_get_socket(mysql)));
    return connection;
}

bool isUsableWhileIdle(const Connection& connection) {
    if (connection.broken) return false;
    const auto socket = mysql_get_socket(connection.mysql.get());
    if (socket == MARIADB_INVALID_SOCKET) return false;
    return !peerHasGoneAway(static_cast<SocketHandle>(socket));
}

StatementFailure statementFailure(Connection& connection, unsigned code, const char* sqlstate,
                                  const char* message) {
    if (code == CR_SERVER_GONE_ERROR) {
        // The command could not be sent: the server never saw it.
        connection.broken = true;
        return {{"driver: bad connection"}, true};
    }
    if (breaksConnection(code)) {
        connection.broken = true;
        return {{"invalid connection"}, false};
    }
    if (isServerError(code)) return {{serverErrorText(code, sqlstate, message)}, false};
    return {{message}, false};
}

StatementFailure connectionFailure(Connection& connection) {
    MYSQL* mysql = connection.mysql.get();
    return statementFailure(connection, mysql_errno(mysql), mysql_sqlstate(mysql),
                            mysql_error(mysql));
}

StatementFailure preparedFailure(Connection& connection, MYSQL_STMT* statement) {
    return statementFailure(connection, mysql_stmt_errno(statement), mysql_stmt_sqlstate(statement),
                            mysql_stmt_error(statement));
}

}  // namespace tablegrowth
