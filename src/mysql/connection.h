#pragma once

// One server connection of the handle's pool, and the translation of the client library's
// failures into the handle's error texts. Internal to src/mysql/.

#include <mysql.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "mysql/address.h"
#include "mysql/login.h"

namespace tablegrowth {

struct MysqlCloser {
    /// Sends the quit command (when the socket still works) and closes the socket.
    void operator()(MYSQL* mysql) const {
        // The library's close frees its copy of every text option but this one (Connector/C
        // 3.3): set to none, it is freed.
        mysql_optionsv(mysql, MYSQL_SERVER_PUBLIC_KEY, nullptr);
        mysql_close(mysql);
    }
};

struct Connection {
    std::unique_ptr<MYSQL, MysqlCloser> mysql;
    /// Set once the connection failed during a statement; such a connection is never reused.
    bool broken = false;
    /// Set once the session's settings of the login were sent (setUpSession).
    bool sessionSetUp = false;
};

/// The outcome of one try of a statement that failed.
struct StatementFailure {
    Error error;
    /// The connection was found broken before the statement could run: try again elsewhere.
    bool beforeRunning = false;
};

/// The failure of the statement that just failed on `connection` with the library's `code`,
/// `sqlstate` and `message`: a server's error as "Error 1146 (42S02): Table ... doesn't exist"
/// (without the state when it has none); a command that could not be sent (the server had
/// gone) as "driver: bad connection", to be tried again on another connection; a connection
/// lost or out of step as "invalid connection"; a failure without a code as "invalid
/// connection" too. The last three mark `connection` broken.
/// Sends the session's settings the login asks for (its lock_wait_timeout), once, before the
/// connection's first statement; nothing when it asks for none. Fails as a statement does: the
/// caller's statement then fails with it, and the connection stays the pool's.
[[nodiscard]] std::expected<void, StatementFailure> setUpSession(const Login& login,
                                                                 Connection& connection);

[[nodiscard]] StatementFailure statementFailure(Connection& connection, unsigned code,
                                                const char* sqlstate, const char* message);

/// Why `login` cannot be handed to the client library intact, whose interface ends a text at
/// its first NUL character: "mysql.database holds a NUL character". Nullopt when it can.
[[nodiscard]] std::optional<Error> unsendableLogin(const Login& login);

/// One setting of a connection, as mysql_optionsv takes it.
struct ClientOption {
    mysql_option option;
    const void* value;
    const char* name;  ///< how a refusal names it
};

/// Sets each of `options` on `mysql`, in order. Fails at the first one the library refuses,
/// naming it and the address `shown`: "connect to db:3306: the client library refused the
/// option MYSQL_OPT_PROTOCOL".
[[nodiscard]] std::expected<void, Error> applyOptions(MYSQL* mysql,
                                                      const std::vector<ClientOption>& options,
                                                      std::string_view shown);

/// Opens and logs in one connection to `address` (see Database for what it speaks). Fails,
/// naming it, when the library refuses one of the options that make it so.
[[nodiscard]] std::expected<std::unique_ptr<Connection>, Error> openConnection(
    const Login& login, const ServerAddress& address);

/// Whether an idle connection can take a statement: its socket still works and holds no data.
bool isUsableWhileIdle(const Connection& connection);

/// The failure of the last call on `connection`. Marks the connection broken where the
/// failure broke it.
StatementFailure connectionFailure(Connection& connection);

/// The same for the last call on a prepared statement of the connection.
StatementFailure preparedFailure(Connection& connection, MYSQL_STMT* statement);

}  // namespace tablegrowth
