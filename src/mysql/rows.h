#pragma once

// An open result of the database handle, read row by row.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "common/error.h"

namespace tablegrowth {

/// How the rows of a result travel from the server.
enum class Delivery {
    /// Read from the socket as next() asks for them: memory stays flat, but a server whose
    /// rows wait unread longer than its net_write_timeout aborts the result.
    Streamed,
    /// All read to the client when the statement runs, so the server is done with it at once
    /// however slowly the rows are used; memory grows with the result.
    Stored,
};

struct RowsState;

/// An open result, read row by row. It holds its connection until closed; closing it (or
/// destroying it) reads and drops what is left of a stream, releases the server-side
/// statement and hands the connection back to the handle's pool.
class Rows {
public:
    Rows(Rows&&) noexcept;
    Rows& operator=(Rows&&) noexcept;
    ~Rows();

    /// Moves to the next row: true when there is one, false when the result is exhausted.
    /// A failure while reading ends the result: the server's error sent in mid-stream ("Error
    /// 1317 (70100): Query execution was interrupted"), or "invalid connection" when the
    /// connection broke.
    /// An exhausted or failed result is closed at once; later calls return false.
    [[nodiscard]] std::expected<bool, Error> next();

    /// The value in `column` (0-based) of the current row, as text. Fails for NULL and for a
    /// column the result does not have, naming the column (1-based) and the statement:
    /// "column 2 of \"SELECT _name, _count FROM datastat ...\" is NULL".
    [[nodiscard]] std::expected<std::string, Error> text(std::size_t column) const;

    /// The value in `column` of the current row as a signed 64-bit integer. Fails for NULL and
    /// for a value that is not an integer in that range, naming the column and the statement.
    [[nodiscard]] std::expected<std::int64_t, Error> integer(std::size_t column) const;

    /// Whether the value in `column` of the current row is NULL (false for a column the result
    /// does not have).
    [[nodiscard]] bool isNull(std::size_t column) const;

    /// Ends the result (see above). Further calls do nothing.
    void close();

private:
    friend class Database;
    Rows(std::unique_ptr<RowsState> state, std::string_view sql);
    std::unique_ptr<RowsState> state_;
    std::string statement_;  ///< how failures name the statement: its start
};

}  // namespace tablegrowth
