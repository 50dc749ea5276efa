#include "mysql/database.h"

#include <array>
#include <charconv>
#include <optional>
#include <type_traits>

#include <mysqld_error.h>

#include "mysql/address.h"
#include "mysql/connection.h"

namespace tablegrowth {

namespace {

constexpr std::size_t kMaxIdleConnections = 2;
// A statement whose connection was found broken is tried this often in all, the last time
// on a connection opened for it.
constexpr int kTries = 3;
// Bytes of a prepared result's value that arrive with its row; a longer value is fetched on
// its own. Names, counts and day keys fit.
constexpr std::size_t kColumnBuffer = 256;

struct StatementCloser {
    void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
using Statement = std::unique_ptr<MYSQL_STMT, StatementCloser>;

struct ResultCloser {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using TextResult = std::unique_ptr<MYSQL_RES, ResultCloser>;

}  // namespace

struct Pool {
    Login login;
    // Made from the host text once; a bad one fails every statement that needs a connection.
    std::expected<ServerAddress, Error> address;
    std::vector<std::unique_ptr<Connection>> idle;
    bool closed = false;

    // A connection for the next try of a statement: an idle one unless `fresh`, else a new one.
    // A broken idle connection is dropped and reported as nullptr, which counts as a try.
    std::expected<std::unique_ptr<Connection>, Error> take(bool fresh) {
        if (!fresh && !idle.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle.back());
            idle.pop_back();
            if (!isUsableWhileIdle(*connection)) return nullptr;
            return connection;
        }
        if (auto unsendable = unsendableLogin(login)) return std::unexpected(*unsendable);
        if (!address) return std::unexpected(address.error());
        return openConnection(login, *address);
    }

    void giveBack(std::unique_ptr<Connection> connection) {
        if (connection->broken || closed || idle.size() >= kMaxIdleConnections) return;
        idle.push_back(std::move(connection));
    }
};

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

    ~RowsState() {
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

    std::expected<bool, Error> readTextRow() {
        MYSQL_ROW values = mysql_fetch_row(text.get());
        if (!values) {
            if (mysql_errno(connection->mysql.get())) return failed(connectionFailure(*connection));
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

    std::expected<bool, Error> readPreparedRow() {
        const int fetched = mysql_stmt_fetch(prepared.get());
        if (fetched == MYSQL_NO_DATA) return false;
        if (fetched != 0 && fetched != MYSQL_DATA_TRUNCATED)
            return failed(preparedFailure(*connection, prepared.get()));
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
                return failed(preparedFailure(*connection, prepared.get()));
            value.resize(length);
            row[i] = std::move(value);
        }
        return true;
    }

    static std::unexpected<Error> failed(StatementFailure failure) {
        // Rows were being read: whatever broke, the statement had run.
        if (failure.beforeRunning) failure.error.message = "invalid connection";
        return std::unexpected(std::move(failure.error));
    }
};

namespace {

// Binds `values` to a prepared statement's parameters. The binds point into `values`.
std::vector<MYSQL_BIND> bindsFor(const std::vector<BoundValue>& values) {
    std::vector<MYSQL_BIND> binds(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        MYSQL_BIND& bind = binds[i];
        if (const auto* text = std::get_if<std::string>(&values[i])) {
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = const_cast<char*>(text->data());
            bind.buffer_length = text->size();
        } else {
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = const_cast<std::int64_t*>(&std::get<std::int64_t>(values[i]));
            bind.is_unsigned = 0;
        }
    }
    return binds;
}

// Prepares `sql` and runs it with `values` bound. MariaDB servers take the prepare and the
// execute in one round trip (the library falls back to two with other servers); the server
// still keeps a prepared statement, released when the statement handle closes.
std::expected<Statement, StatementFailure> runPrepared(Connection& connection, std::string_view sql,
                                                       const std::vector<BoundValue>& values) {
    Statement statement(mysql_stmt_init(connection.mysql.get()));
    if (!statement) return std::unexpected(connectionFailure(connection));
    std::vector<MYSQL_BIND> binds = bindsFor(values);
    unsigned int count = static_cast<unsigned int>(values.size());
    if (mysql_stmt_attr_set(statement.get(), STMT_ATTR_PREBIND_PARAMS, &count) ||
        (count > 0 && mysql_stmt_bind_param(statement.get(), binds.data())))
        return std::unexpected(preparedFailure(connection, statement.get()));
    if (mariadb_stmt_execute_direct(statement.get(), sql.data(), sql.size()))
        return std::unexpected(preparedFailure(connection, statement.get()));
    return statement;
}

// Sends `sql` as text; the result, if any, is left unread on the connection.
std::expected<void, StatementFailure> runText(Connection& connection, std::string_view sql) {
    if (mysql_real_query(connection.mysql.get(), sql.data(), sql.size()))
        return std::unexpected(connectionFailure(connection));
    return {};
}

// Runs `attempt` on a connection from the pool, again on another while the connection turns
// out to be broken before the statement could run.
template <typename T, typename Attempt>
std::expected<T, Error> withRetries(Pool& pool, Attempt attempt) {
    for (int tryNumber = 1; tryNumber <= kTries; ++tryNumber) {
        auto connection = pool.take(tryNumber == kTries);
        if (!connection) return std::unexpected(connection.error());
        if (!*connection) continue;  // an idle connection that had died
        auto outcome = attempt(*connection);
        if (outcome || !outcome.error().beforeRunning) {
            if (*connection) pool.giveBack(std::move(*connection));
            if (!outcome) return std::unexpected(std::move(outcome.error().error));
            if constexpr (std::is_void_v<T>) {
                return {};
            } else {
                return std::move(*outcome);
            }
        }
    }
    return std::unexpected(Error{"driver: bad connection"});
}

}  // namespace

bool isMissingTable(const Error& error) {
    return error.serverCode == ER_NO_SUCH_TABLE;
}

namespace {

// Statements are named by their first characters in failure texts; a whole listing query
// would bury the column that failed.
constexpr std::size_t kShownStatement = 60;

std::string shownStatement(std::string_view sql) {
    if (sql.size() <= kShownStatement) return std::string(sql);
    // Never half of a UTF-8 character.
    std::size_t cut = kShownStatement;
    while (cut > 0 && (static_cast<unsigned char>(sql[cut]) & 0xC0) == 0x80) --cut;
    return std::string(sql.substr(0, cut)) + "...";
}

}  // namespace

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

Database::Database(Login login) : pool_(std::make_shared<Pool>()) {
    pool_->address = serverAddressOf(login.host);
    pool_->login = std::move(login);
}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() {
    close();
}

std::expected<Rows, Error> Database::query(std::string_view sql,
                                           const std::vector<BoundValue>& values,
                                           Delivery delivery) {
    auto pool = pool_;
    return withRetries<Rows>(
        *pool,
        [&](std::unique_ptr<Connection>& connection) -> std::expected<Rows, StatementFailure> {
            auto state = std::make_unique<RowsState>();
            state->pool = pool;
            if (values.empty()) {
                if (auto sent = runText(*connection, sql); !sent)
                    return std::unexpected(sent.error());
                MYSQL* mysql = connection->mysql.get();
                TextResult result(delivery == Delivery::Stored ? mysql_store_result(mysql)
                                                               : mysql_use_result(mysql));
                if (!result && mysql_errno(mysql))
                    return std::unexpected(connectionFailure(*connection));
                state->text = std::move(result);
            } else {
                auto statement = runPrepared(*connection, sql, values);
                if (!statement) return std::unexpected(statement.error());
                const unsigned count = mysql_stmt_field_count(statement->get());
                state->columns.assign(count, MYSQL_BIND{});
                state->lengths.assign(count, 0);
                state->nulls.assign(count, 0);
                state->buffers.resize(count);
                for (unsigned i = 0; i < count; ++i) {
                    state->columns[i].buffer_type = MYSQL_TYPE_STRING;
                    state->columns[i].buffer = state->buffers[i].data();
                    state->columns[i].buffer_length = kColumnBuffer;
                    state->columns[i].length = &state->lengths[i];
                    state->columns[i].is_null = &state->nulls[i];
                }
                if (count > 0 && mysql_stmt_bind_result(statement->get(), state->columns.data()))
                    return std::unexpected(preparedFailure(*connection, statement->get()));
                if (count > 0 && delivery == Delivery::Stored &&
                    mysql_stmt_store_result(statement->get()))
                    return std::unexpected(preparedFailure(*connection, statement->get()));
                state->prepared = std::move(*statement);
            }
            state->connection = std::move(connection);
            return Rows(std::move(state), sql);
        });
}

std::expected<void, Error> Database::execute(std::string_view sql,
                                             const std::vector<BoundValue>& values) {
    return withRetries<void>(
        *pool_,
        [&](std::unique_ptr<Connection>& connection) -> std::expected<void, StatementFailure> {
            if (values.empty()) {
                if (auto sent = runText(*connection, sql); !sent)
                    return std::unexpected(sent.error());
                MYSQL* mysql = connection->mysql.get();
                // Rows the statement returns anyway are read and dropped.
                if (MYSQL_RES* rows = mysql_use_result(mysql)) mysql_free_result(rows);
                if (mysql_errno(mysql)) return std::unexpected(connectionFailure(*connection));
                return {};
            }
            auto statement = runPrepared(*connection, sql, values);
            if (!statement) return std::unexpected(statement.error());
            if (mysql_stmt_close(statement->release())) connection->broken = true;
            return {};
        });
}

void Database::close() {
    if (!pool_) return;
    pool_->closed = true;
    pool_->idle.clear();
}

}  // namespace tablegrowth
