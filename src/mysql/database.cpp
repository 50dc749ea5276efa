/*
 * Runs statements for the database handle: query and execute each go through withRetries on the
 * shared pool, which hands the callback a connection to use. Statements without values go as text;
 * those with values go as prepared statements via the library's execute-direct call. A query moves
 * its result and its connection into a RowsState that also holds the pool, so the pool outlives
 * the handle while rows are open. close marks the pool closed and drops its idle connections.
 */
#include "mysql/database.h"

#include <mysqld_error.h>

#include "mysql/address.h"
#include "mysql/connection.h"
#include "mysql/pool.h"
#include "mysql/rows_state.h"

namespace tablegrowth {

namespace {

// Binds `values` to a prepared statement's parameters. The binds point into `values`.
std::vector<MYSQL_BIND> bindsFor(const std::vector<BoundValue>& values) {
    // Value-initialisation zeroes every bind; each buffer points into `values`, so `values` must
    // stay alive and unchanged while the binds are used.
    std::vector<MYSQL_BIND> binds(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        MYSQL_BIND& bind = binds[i];
        if (const auto* text = std::get_if<std::string>(&values[i])) {
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = const_cast<char*>(text->data());
            bind.buffer_length = text->size();
        } else {
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            // The variant holds only a string or an int64, so this branch is always the integer.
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
    // STMT_ATTR_PREBIND_PARAMS sets the parameter count up front, since execute-direct has no
    // separate prepare after which the binds could be set; with zero values the bind call is
    // skipped.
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

}  // namespace

bool isMissingTable(const Error& error) {
    return error.serverCode == ER_NO_SUCH_TABLE;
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
    // A copy of the shared pool is kept so that each RowsState can hold the pool after this handle
    // is gone.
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
                // A null result with no error number means the statement returned no result set,
                // which is not a failure.
                if (!result && mysql_errno(mysql))
                    return std::unexpected(connectionFailure(*connection));
                state->text = std::move(result);
            } else {
                auto statement = runPrepared(*connection, sql, values);
                if (!statement) return std::unexpected(statement.error());
                if (auto taken = state->takePrepared(std::move(*statement), *connection, delivery);
                    !taken)
                    return std::unexpected(taken.error());
            }
            // The connection moves into the state, so it stays with the Rows rather than with the
            // caller of this callback.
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
                // An error met while reading or discarding rows shows here, even though the text
                // was sent without error.
                if (mysql_errno(mysql)) return std::unexpected(connectionFailure(*connection));
                return {};
            }
            auto statement = runPrepared(*connection, sql, values);
            if (!statement) return std::unexpected(statement.error());
            // release() gives the handle to mysql_stmt_close so the wrapper does not close it
            // again; a failed close marks the connection broken instead of failing a statement
            // that has already run.
            if (mysql_stmt_close(statement->release())) connection->broken = true;
            return {};
        });
}

void Database::close() {
    // A moved-from handle has no pool, so closing or destroying it does nothing.
    if (!pool_) return;
    pool_->closed = true;
    // Only idle connections are dropped; those held by open Rows keep the pool alive through their
    // own shared_ptr.
    pool_->idle.clear();
}

}  // namespace tablegrowth
