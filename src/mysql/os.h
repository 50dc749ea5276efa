#pragma once

// What the database handle needs from the operating system, one file per platform.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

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

/// Waits until `socket` can be read (`forReading`) or written, or has failed, for at most
/// `timeoutMs` milliseconds (negative: without limit). As poll: above 0 when it can, 0 after
/// the timeout (errno ETIMEDOUT), below 0 when waiting failed.
/// A socket found failed while waiting to write (a connect refused, unreachable or reset)
/// has its pending error taken: the call returns below 0 with that error in errno (and in
/// WSAGetLastError on Windows), and `failure` receives its number (see common/system_error.h).
/// This is how the end of a non-blocking connect is waited for, on every system the tool runs
/// on.
int waitForSocket(SocketHandle socket, bool forReading, int timeoutMs, int& failure);

/// Waits, for at most `timeoutMs` milliseconds (negative: without limit), until `count` bytes
/// have arrived on `socket`, or the peer has closed the connection, or the socket has failed.
/// Returns the bytes that arrived (at most `count`; empty when none came), left there for the
/// next read; or, when the socket failed, its error number (ECONNRESET), which is taken from
/// the socket and left in errno (and in WSAGetLastError on Windows) as a failed connect
/// leaves it.
[[nodiscard]] std::expected<std::string, int> peekArriving(SocketHandle socket, std::size_t count,
                                                           int timeoutMs);

/// One address that a host name resolves to, in the form the system's connect takes.
struct ResolvedAddress {
    int family = 0;
    int type = 0;
    int protocol = 0;
    std::string bytes;  ///< the socket address itself
};

/// The addresses of a lookup's answer, `found` (the system's addrinfo list, either platform's),
/// in its order.
template <typename AddressInfo>
std::vector<ResolvedAddress> resolvedAddressesOf(const AddressInfo* found) {
    std::vector<ResolvedAddress> addresses;
    for (const AddressInfo* address = found; address; address = address->ai_next) {
        addresses.push_back(
            {address->ai_family, address->ai_socktype, address->ai_protocol,
             std::string(reinterpret_cast<const char*>(address->ai_addr), address->ai_addrlen)});
    }
    return addresses;
}

/// The addresses of `host` port `port` for TCP, or why the lookup failed, in the system's
/// words: "lookup db.example: Name or service not known".
[[nodiscard]] std::expected<std::vector<ResolvedAddress>, Error> resolveAddresses(
    const std::string& host, std::uint16_t port);

/// Opens a TCP connection to `address` and closes it again; when that fails, why, in the
/// system's words, naming the address as `shown`: "connect to 127.0.0.1:1: Connection refused".
[[nodiscard]] std::expected<void, Error> tryConnecting(const ResolvedAddress& address,
                                                       std::string_view shown);

/// The folder the client library may load login-method plugins from. The library loads the
/// plugin a server names before it checks the allowed methods, so this folder must be one no
/// other user can write to.
const char* clientPluginFolder();

/// Removes an environment variable from this process.
void forgetEnvironmentVariable(const char* name);

}  // namespace tablegrowth
