#include "mysql/rows.h"

#include <charconv>

#include "common/utf8.h"
#include "mysql/rows_state.h"

namespace tablegrowth {

namespace {

// Statements are named by their first characters in failure texts; a whole listing query
// would bury the column that failed.
constexpr std::size_t kShownStatement = 60;

std::string shownStatement(std::string_view sql) {
    if (sql.size() <= kShownStatement) return std::string(sql);
    return std::string(utf8Prefix(sql, kShownStatement)) + "...";
}

std::unexpected<Error> readFailure(StatementFailure failure) {
    // Rows were being read: whatever broke, the statement had run.
    if (failure.beforeRunning) failure.error.message = "invalid connection";
    return std::unexpected(std::move(failure.error));
}

}  // namespace

RowsState::~RowsState() {
    // The statement (or result) ends before its connection goes back to the pool: closing
    // it reads and drops what is left of the stream.
    if (prepared) {
        if (mysql_stmt_close(prepared.release())) connection->broken = true;
    }
    if (text) {
        text.reset();
        if (mysql_errno(connection->mysql.get())) connection->broken = true;
    }
    if (connection) pool->giveBack(std::move(connection));
}

std::expected<void, StatementFailure> RowsState::takePrepared(Statement statement,
                                                              Connection& ranOn,
                                                              Delivery delivery) {
    const unsigned count = mysql_stmt_field_count(statement.get());
    columns.assign(count, MYSQL_BIND{});
    lengths.assign(count, 0);
    nulls.assign(count, 0);
    buffers.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        columns[i].buffer_type = MYSQL_TYPE_STRING;
        columns[i].buffer = buffers[i].data();
        columns[i].buffer_length = kColumnBuffer;
        columns[i].length = &lengths[i];
        columns[i].is_null = &nulls[i];
    }
    if (count > 0 && mysql_stmt_bind_result(statement.get(), columns.data()))
        return std::unexpected(preparedFailure(ranOn, statement.get()));
    if (count > 0 && delivery == Delivery::Stored && mysql_stmt_store_result(statement.get()))
        return std::unexpected(preparedFailure(ranOn, statement.get()));
    prepared = std::move(statement);
    return {};
}

std::expected<bool, Error> RowsState::readTextRow() {
    MYSQL_ROW values = mysql_fetch_row(text.get());
    if (!values) {
        if (mysql_errno(connection->mysql.get()))
            return readFailure(connectionFailure(*connection));
        return false;
    }
    const unsigned long* sizes = mysql_fetch_lengths(text.get());
    const unsigned count = mysql_num_fields(text.get());
    row.assign(count, std::nullopt);
    for (unsigned i = 0; i < count; ++i) {
        if (values[i]) row[i].emplace(values[i], sizes[i]);
    }
    return true;
}

std::expected<bool, Error> RowsState::readPreparedRow() {
    const int fetched = mysql_stmt_fetch(prepared.get());
    if (fetched == MYSQL_NO_DATA) return false;
    if (fetched != 0 && fetched != MYSQL_DATA_TRUNCATED)
        return readFailure(preparedFailure(*connection, prepared.get()));
    // Values that fit their column's buffer arrived with the row; a longer one is fetched
    // on its own, now that its length is known.
    row.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        if (nulls[i]) {
            row[i].reset();
            continue;
        }
        if (lengths[i] <= kColumnBuffer) {
            if (row[i]) row[i]->assign(buffers[i].data(), lengths[i]);
            else row[i].emplace(buffers[i].data(), lengths[i]);
            continue;
        }
        std::string value(lengths[i] + 1, '\0');
        unsigned long length = 0;
        MYSQL_BIND column{};
        column.buffer_type = MYSQL_TYPE_STRING;
        column.buffer = value.data();
        column.buffer_length = value.size();
        column.length = &length;
        if (mysql_stmt_fetch_column(prepared.get(), &column, static_cast<unsigned>(i), 0))
            return readFailure(preparedFailure(*connection, prepared.get()));
        value.resize(length);
        row[i] = std::move(value);
    }
    return true;
}

Rows::Rows(std::unique_ptr<RowsState> state, std::string_view sql)
    : state_(std::move(state)), statement_(shownStatement(sql)) {}
Rows::Rows(Rows&&) noexcept = default;
Rows& Rows::operator=(Rows&&) noexcept = default;
Rows::~Rows() = default;

std::expected<bool, Error> Rows::next() {
    if (!state_) return false;
    // A statement that returned no result set has no rows to read.
    std::expected<bool, Error> read = false;
    if (state_->text) read = state_->readTextRow();
    else if (state_->prepared && !state_->columns.empty()) read = state_->readPreparedRow();
    // An exhausted (or failed) result gives its connection back at once: a run that reads one
    // result to its end and then streams another needs no third connection.
    if (!read || !*read) state_.reset();
    return read;
}

std::expected<std::string, Error> Rows::text(std::size_t column) const {
    const std::string named = "column " + std::to_string(column + 1) + " of \"" + statement_ + "\"";
    if (!state_ || column >= state_->row.size())
        return std::unexpected(Error{"no " + named + " in this row"});
    if (!state_->row[column]) return std::unexpected(Error{named + " is NULL"});
    return *state_->row[column];
}

std::expected<std::int64_t, Error> Rows::integer(std::size_t column) const {
    auto value = text(column);
    if (!value) return std::unexpected(value.error());
    std::int64_t number = 0;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, number);
    if (value->empty() || error != std::errc() || stop != end)
        return std::unexpected(Error{"column " + std::to_string(column + 1) + " of \"" +
                                     statement_ + "\": \"" + *value +
                                     "\" is not a 64-bit integer"});
    return number;
}

bool Rows::isNull(std::size_t column) const {
    return state_ && column < state_->row.size() && !state_->row[column];
}

void Rows::close() {
    state_.reset();
}

}  // namespace tablegrowth
