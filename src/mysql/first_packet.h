#pragma once

// The hook on the client library's socket waits while a connection is being opened: a failed
// connect told with the system's reason, and the server's first packet looked at before the
// library reads it. Internal to src/mysql/.

#include <mysql.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/error.h"

namespace tablegrowth {

/// What the socket waits learn while a connection is being opened, as far as the login's
/// failure texts need it. An error sent in place of the greeting (host refused, too many
/// connections) carries a SQLSTATE only if the server put one in; the library fills in "HY000"
/// either way, and frees the packet before it could be asked.
struct Opening {
    /// The address being connected to, as failure texts name it.
    std::string shown{};
    /// Why the connection failed before the library read a byte of the server: the system's
    /// reason (refused, unreachable, reset), for which the library's own text carries a stale
    /// error number, or the client's refusal of a malformed first packet.
    std::optional<Error> failure{};
    bool firstPacketSeen = false;
    /// The length the first packet's header announces, and what it is.
    std::uint32_t announcedLength = 0;
    bool isError = false;
    bool hasSqlState = false;
};

/// While it lives, the waits of this thread report to `opening`: hold one around the
/// library's connect.
class WatchedOpening {
public:
    explicit WatchedOpening(Opening& opening);
    ~WatchedOpening();
    WatchedOpening(const WatchedOpening&) = delete;
    WatchedOpening& operator=(const WatchedOpening&) = delete;
};

/// The library's waits for its socket (MARIADB_OPT_IO_WAIT), with the two additions above for
/// the connection being watched. The server always speaks first, so waiting for it there is
/// waiting the library would do next.
int waitForServer(my_socket socket, my_bool forReading, int timeoutMs);

}  // namespace tablegrowth
