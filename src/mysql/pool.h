#pragma once

// The handle's pool of server connections and the retries of a statement over it. Internal
// to src/mysql/.

#include <expected>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/error.h"
#include "mysql/address.h"
#include "mysql/connection.h"
#include "mysql/login.h"

namespace tablegrowth {

/// The connections of one handle: made as statements need them, up to two idle ones kept.
struct Pool {
    Login login;
    /// Made from the host text once; a bad one fails every statement that needs a connection.
    std::expected<ServerAddress, Error> address;
    std::vector<std::unique_ptr<Connection>> idle;
    /// Set when the handle closed: connections handed back then end at once.
    bool closed = false;

    /// A connection for the next try of a statement: an idle one unless `fresh`, else a new
    /// one. A broken idle connection is dropped and reported as nullptr, which counts as a try.
    [[nodiscard]] std::expected<std::unique_ptr<Connection>, Error> take(bool fresh);

    /// Takes `connection` back for reuse, or ends it (broken, closed handle, enough idle).
    void giveBack(std::unique_ptr<Connection> connection);
};

/// A statement whose connection was found broken is tried this often in all, the last time on
/// a connection opened for it.
inline constexpr int kTries = 3;

/// Runs `attempt` (a connection in, std::expected<T, StatementFailure> out) on a connection
/// from `pool`, again on another while the connection turns out to be broken before the
/// statement could run; after kTries such tries it fails with "driver: bad connection". The
/// attempt may keep the connection (a result that holds it) by moving it out; otherwise it
/// goes back to the pool.
template <typename T, typename Attempt>
[[nodiscard]] std::expected<T, Error> withRetries(Pool& pool, Attempt attempt) {
    for (int tryNumber = 1; tryNumber <= kTries; ++tryNumber) {
        auto connection = pool.take(tryNumber == kTries);
        if (!connection) return std::unexpected(connection.error());
        if (!*connection) continue;  // an idle connection that had died
        // The session's settings go first, as a statement of their own: their failure is the
        // statement's.
        auto ready = setUpSession(pool.login, **connection);
        auto outcome = ready ? attempt(*connection)
                             : decltype(attempt(*connection))(std::unexpect, std::move(ready.error()));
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

}  // namespace tablegrowth
