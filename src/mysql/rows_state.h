#pragma once

// What an open result holds: its connection, the library's result and the current row.
// Internal to src/mysql/.

#include <mysql.h>

#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "mysql/connection.h"
#include "mysql/pool.h"
#include "mysql/rows.h"

namespace tablegrowth {

struct StatementCloser {
    void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
/// A prepared statement of the library; destroying it releases the server's statement.
using Statement = std::unique_ptr<MYSQL_STMT, StatementCloser>;

struct ResultCloser {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
/// A text statement's result; destroying it reads and drops what is left of a stream.
using TextResult = std::unique_ptr<MYSQL_RES, ResultCloser>;

/// Bytes of a prepared result's value that arrive with its row; a longer value is fetched on
/// its own. Names, counts and day keys fit.
inline constexpr std::size_t kColumnBuffer = 256;

struct RowsState {
    std::shared_ptr<Pool> pool;
    std::unique_ptr<Connection> connection;
    // At most one of these two carries the result; neither for a statement without one.
    TextResult text;
    Statement prepared;
    std::vector<MYSQL_BIND> columns;     // prepared results: where a row's values, lengths and
    std::vector<unsigned long> lengths;  // NULL flags arrive
    std::vector<my_bool> nulls;
    std::vector<std::array<char, kColumnBuffer>> buffers;
    std::vector<std::optional<std::string>> row;  // the current row; nullopt for NULL

    /// Ends the statement (or result), then hands the connection back to the pool.
    ~RowsState();

    /// Takes the result of `statement`, which has run on `ranOn`: binds a buffer to each of
    /// its columns and, when `delivery` is Stored, reads all its rows to the client.
    [[nodiscard]] std::expected<void, StatementFailure> takePrepared(Statement statement,
                                                                     Connection& ranOn,
                                                                     Delivery delivery);

    /// Reads the next row of the text result into `row`: false at its end.
    [[nodiscard]] std::expected<bool, Error> readTextRow();

    /// Reads the next row of the prepared result into `row`: false at its end.
    [[nodiscard]] std::expected<bool, Error> readPreparedRow();
};

}  // namespace tablegrowth
