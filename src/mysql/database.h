#pragma once

// The database handle: every statement of the tool goes through it. It speaks to MySQL and
// MariaDB servers through the MariaDB client library, whose header stays inside src/mysql/.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/error.h"
#include "mysql/login.h"
#include "mysql/rows.h"

namespace tablegrowth {

struct Pool;

// A failed database step (Error, common/error.h) reads
// - "Error 1146 (42S02): Table 'shop.datastat' doesn't exist" for what the server reports
//   ("Error N: message" without SQLSTATE), with the server's number in `serverCode`;
// - "invalid connection" when the connection broke during a statement;
// - "driver: bad connection" when three connections in a row were found broken before the
//   statement could run;
// - "connect to HOST:PORT: <system message>" or "lookup HOST: <system message>" when the
//   server cannot be reached or the connection failed before the server sent a byte
//   ("Connection reset by peer"), "connect to HOST:PORT: the connection was closed by the
//   server during login" when it accepted the connection and hung up before the login
//   completed, "connect to HOST:PORT: the client refused the server's first packet as
//   malformed (...)" when the library dropped the connection over the server's first packet;
// - "mysql.password holds a NUL character" (and so on for each setting) when a setting
//   cannot be handed to the client library intact: nothing is sent then;
// - otherwise the client library's own text.
// It never contains the password.

/// Whether `error` is the server's report that a table the statement names does not exist
/// (error 1146).
[[nodiscard]] bool isMissingTable(const Error& error);

/// A value bound to a "?" of a statement: a text or a signed 64-bit integer.
using BoundValue = std::variant<std::string, std::int64_t>;

/// The handle on one server: makes connections as statements need them and keeps up to two
/// idle ones for reuse. A statement issued while another's result is open gets a connection of
/// its own. Logins use the native password, SHA-2 caching or SHA-256 method and nothing else;
/// the connection is plain TCP with keep-alive, character set utf8mb4 (collation
/// utf8mb4_general_ci), no timeouts, and no statement sent on the handle's own but, where the
/// login asks for one, the session's lock_wait_timeout as each connection opens.
///
/// A statement whose connection turns out to be broken before it could run is tried again,
/// twice at most, the last time on a new connection. Nothing is retried once it has run.
/// Not thread-safe: one thread uses a handle and its results.
class Database {
public:
    /// Makes the handle. Opens no connection: an unreachable server, a refused login or a
    /// missing schema shows at the first statement.
    explicit Database(Login login);
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    ~Database();

    /// Runs a statement that returns rows. Without values it goes as plain text; with values,
    /// as a server-side prepared statement with each value bound, released when the result
    /// closes. A Stored result has all its rows read (or its failure found) before this returns.
    [[nodiscard]] std::expected<Rows, Error> query(std::string_view sql,
                                                   const std::vector<BoundValue>& values = {},
                                                   Delivery delivery = Delivery::Streamed);

    /// Runs a statement without a result (rows it returns anyway are dropped). A prepared
    /// statement is released right after it has run.
    [[nodiscard]] std::expected<void, Error> execute(std::string_view sql,
                                                     const std::vector<BoundValue>& values = {});

    /// Ends each idle connection with the protocol's quit command and closes its socket.
    /// Connections still held by open results end when those close. Further calls do nothing.
    void close();

private:
    std::shared_ptr<Pool> pool_;
};

}  // namespace tablegrowth
