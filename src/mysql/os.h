#pragma once

// What the database handle needs from the operating system, one file per platform.

#include <cstdint>
#include <optional>
#include <string>

namespace tablegrowth {

/// A socket as the client library hands it out (an int on POSIX, a SOCKET on Windows).
using SocketHandle = std::uintptr_t;

/// Turns TCP keep-alive on, so firewalls keep an idle pooled connection open and a dead peer
/// is noticed eventually.
void enableKeepAlive(SocketHandle socket);

/// Whether an idle connection's socket shows the peer gone: it has closed or reset the
/// connection, or sent something unasked (which an idle connection never receives in order).
/// Does not block.
bool peerHasGoneAway(SocketHandle socket);

/// Finds out why `host` port `port` cannot be reached, with the system's own words:
/// "lookup db.example: Name or service not known", "connect to 127.0.0.1:1: Connection
/// refused". `shown` names the address in the text. Nullopt when a connection succeeds now.
std::optional<std::string> unreachableReason(const std::string& host, std::uint16_t port,
                                             const std::string& shown);

/// Removes an environment variable from this process.
void forgetEnvironmentVariable(const char* name);

}  // namespace tablegrowth
