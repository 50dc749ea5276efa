/*
 * Checks whether a host can be reached by resolving its name and connecting to each address in
 * turn, stopping at the first that connects.
 */
#include "mysql/probe.h"

#include <optional>

#include "mysql/os.h"

namespace tablegrowth {

std::expected<void, Error> probeConnection(const std::string& host, std::uint16_t port,
                                           const std::string& shown) {
    auto addresses = resolveAddresses(host, port);
    if (!addresses) return std::unexpected(addresses.error());
    std::optional<Error> firstFailure;
    for (const ResolvedAddress& address : *addresses) {
        auto connected = tryConnecting(address, shown);
        if (connected) return {};
        // Only the first failure is kept, so the error given says why the first address failed.
        if (!firstFailure) firstFailure = connected.error();
    }
    if (!firstFailure) return {};
    return std::unexpected(*firstFailure);
}

}  // namespace tablegrowth
