/*
 * POSIX versions of the socket and lookup helpers the database handle needs, built on poll,
 * getsockopt and setsockopt, recv with MSG_PEEK, getaddrinfo and connect. Each poll is repeated
 * when interrupted by EINTR. Pending socket errors are taken through SO_ERROR so that they reach
 * errno and the caller's failure number. peekArriving raises the receive low-water mark for a
 * single poll and puts it back before returning, leaving the bytes unread.
 */
#include "mysql/os.h"

#include <mariadb_version.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "common/system_error.h"

namespace tablegrowth {

void enableKeepAlive(SocketHandle socket) {
    const int on = 1;
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

bool peerHasGoneAway(SocketHandle socket) {
    pollfd watch{static_cast<int>(socket), POLLIN | POLLRDHUP, 0};
    int ready;
    do {
        ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // Any readiness, and also a poll failure other than EINTR, counts as the peer being gone.
    return ready != 0;
}

namespace {

// Takes the pending error of `socket` (SO_ERROR) and returns it, with errno set to it; 0 when
// there was none.
int takeSocketError(int socket) {
    int error = 0;
    socklen_t size = sizeof error;
    // A failed getsockopt counts as no error, so the caller keeps the poll's own result.
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error == 0) return 0;
    errno = error;
    return error;
}

}  // namespace

int waitForSocket(SocketHandle socket, bool forReading, int timeoutMs, int& failure) {
    pollfd watch{static_cast<int>(socket), static_cast<short>(forReading ? POLLIN : POLLOUT), 0};
    int ready;
    do {
        ready = ::poll(&watch, 1, timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) errno = ETIMEDOUT;
    // Only a write wait checks POLLERR, since that is where a non-blocking connect reports its
    // failure; POLLERR with no pending error still returns ready.
    if (ready > 0 && !forReading && (watch.revents & POLLERR)) {
        failure = takeSocketError(watch.fd);
        if (failure != 0) return -1;
    }
    return ready;
}

std::expected<std::string, int> peekArriving(SocketHandle socket, std::size_t count,
                                             int timeoutMs) {
    const int fd = static_cast<int>(socket);
    // With its low-water mark at `count`, poll reports the socket readable only once that
    // many bytes are in, or the peer has closed or reset the connection.
    int mark = 1;
    socklen_t markSize = sizeof mark;
    // The current mark is read first so it can be restored after the poll; if reading it fails, 1
    // is restored.
    getsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &mark, &markSize);
    const int wanted = static_cast<int>(count);
    setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &wanted, sizeof wanted);
    pollfd watch{fd, POLLIN | POLLRDHUP, 0};
    int ready;
    do {
        ready = ::poll(&watch, 1, timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &mark, sizeof mark);
    if (ready > 0 && (watch.revents & POLLERR)) {
        if (const int failure = takeSocketError(fd); failure != 0) return std::unexpected(failure);
    }
    // A timeout, a failed poll, or readiness without POLLIN or POLLRDHUP all give an empty string
    // rather than an error.
    if (ready <= 0 || !(watch.revents & (POLLIN | POLLRDHUP))) return "";
    std::string bytes(count, '\0');
    // MSG_PEEK leaves the bytes for the library's own read; MSG_DONTWAIT keeps a short read from
    // blocking when fewer than `count` bytes arrived before a close.
    const ssize_t got = ::recv(fd, bytes.data(), count, MSG_PEEK | MSG_DONTWAIT);
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(errno);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

std::expected<std::vector<ResolvedAddress>, Error> resolveAddresses(const std::string& host,
                                                                    std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    // EAI_SYSTEM means the reason is in errno rather than in gai_strerror.
    if (lookup == EAI_SYSTEM) return std::unexpected(systemError("lookup " + host, errno));
    if (lookup != 0) return std::unexpected(Error{"lookup " + host + ": " + gai_strerror(lookup)});
    std::vector<ResolvedAddress> addresses = resolvedAddressesOf(found);
    freeaddrinfo(found);
    return addresses;
}

std::expected<void, Error> tryConnecting(const ResolvedAddress& address, std::string_view shown) {
    const std::string what = "connect to " + std::string(shown);
    // SOCK_CLOEXEC keeps this short-lived socket from passing to child processes.
    const int fd = ::socket(address.family, address.type | SOCK_CLOEXEC, address.protocol);
    if (fd < 0) return std::unexpected(systemError(what, errno));
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(address.bytes.data()),
                                    static_cast<socklen_t>(address.bytes.size()));
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    if (connected != 0) return std::unexpected(systemError(what, error));
    return {};
}

const char* clientPluginFolder() {
    // The system's own folder, which only root may write to: the plugins there are the
    // system's, updated with the client library itself.
    return MARIADB_PLUGINDIR;
}

void forgetEnvironmentVariable(const char* name) {
    unsetenv(name);
}

}  // namespace tablegrowth
