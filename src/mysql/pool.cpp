/*
 * Lends server connections to statement tries and takes them back: take reuses the most recently
 * returned idle one unless fresh is asked, and giveBack keeps at most two idle.
 */
#include "mysql/pool.h"

namespace tablegrowth {

namespace {

constexpr std::size_t kMaxIdleConnections = 2;

}  // namespace

std::expected<std::unique_ptr<Connection>, Error> Pool::take(bool fresh) {
    if (!fresh && !idle.empty()) {
        std::unique_ptr<Connection> connection = std::move(idle.back());
        idle.pop_back();
        // A dead idle connection is dropped here; nullptr rather than an error lets the caller
        // count a try and take again.
        if (!isUsableWhileIdle(*connection)) return nullptr;
        return connection;
    }
    if (auto unsendable = unsendableLogin(login)) return std::unexpected(*unsendable);
    if (!address) return std::unexpected(address.error());
    return openConnection(login, *address);
}

void Pool::giveBack(std::unique_ptr<Connection> connection) {
    if (connection->broken || closed || idle.size() >= kMaxIdleConnections) return;
    idle.push_back(std::move(connection));
}

}  // namespace tablegrowth
