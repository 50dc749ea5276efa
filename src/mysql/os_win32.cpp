#include "mysql/os.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include "common/system_error.h"

namespace tablegrowth {

void enableKeepAlive(SocketHandle socket) {
    const BOOL on = TRUE;
    setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_KEEPALIVE,
               reinterpret_cast<const char*>(&on), sizeof on);
}

bool peerHasGoneAway(SocketHandle socket) {
    WSAPOLLFD watch{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return WSAPoll(&watch, 1, 0) != 0;
}

namespace {

// Sets `error` as the calling thread's socket error and errno, as a failed connect leaves
// them, and returns it.
int failureOf(int error) {
    WSASetLastError(error);
    errno = error;
    return error;
}

// Takes the pending error of `socket` (SO_ERROR); 0 when there was none.
int takeSocketError(SOCKET socket) {
    int error = 0;
    int size = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
        return 0;
    return error;
}

}  // namespace

int waitForSocket(SocketHandle socket, bool forReading, int timeoutMs, int& failure) {
    const SOCKET s = static_cast<SOCKET>(socket);
    if (forReading) {
        WSAPOLLFD watch{s, POLLRDNORM, 0};
        const int ready = WSAPoll(&watch, 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (ready == 0) errno = ETIMEDOUT;
        return ready;
    }
    // Waiting to write is how the end of a non-blocking connect is waited for, and WSAPoll
    // does not report a connect that failed on Windows before 10 version 2004 (build 19041):
    // it waits for ever when nothing listens. select reports such a connect in its exception
    // set on every Windows since the first, so it is used here, without a limit unless one
    // was asked for: a server that is reachable but silent still keeps the run waiting.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int ready = select(0, nullptr, &writable, &failed, timeoutMs < 0 ? nullptr : &limit);
    if (ready == SOCKET_ERROR) {
        errno = WSAGetLastError();
        return -1;
    }
    if (ready == 0) {
        WSASetLastError(WSAETIMEDOUT);
        errno = ETIMEDOUT;
        return 0;
    }
    if (FD_ISSET(s, &failed)) {
        // A failed connect leaves its error; should it not, say so rather than report a
        // connection that is not there.
        const int error = takeSocketError(s);
        failure = failureOf(error != 0 ? error : WSAECONNREFUSED);
        return -1;
    }
    return ready;
}

std::expected<std::string, int> peekArriving(SocketHandle socket, std::size_t count,
                                             int timeoutMs) {
    const SOCKET s = static_cast<SOCKET>(socket);
    // Windows has no low-water mark for poll: bytes that have arrived are looked at again
    // every few milliseconds until `count` are in.
    constexpr int kPauseMs = 10;
    std::string bytes;
    for (int waited = 0;;) {
        WSAPOLLFD watch{s, POLLRDNORM, 0};
        const int ready = WSAPoll(&watch, 1, timeoutMs < 0 ? -1 : std::max(timeoutMs - waited, 0));
        if (ready <= 0) return bytes;
        if (watch.revents & POLLERR) {
            if (const int error = takeSocketError(s); error != 0)
                return std::unexpected(failureOf(error));
        }
        bytes.assign(count, '\0');
        const int got = ::recv(s, bytes.data(), static_cast<int>(count), MSG_PEEK);
        // A reset connection fails its receives, whether or not SO_ERROR shows it.
        if (got == SOCKET_ERROR) return std::unexpected(failureOf(WSAGetLastError()));
        bytes.resize(static_cast<std::size_t>(got));
        const bool closed = got == 0 || (watch.revents & POLLHUP);
        if (bytes.size() >= count || closed) return bytes;
        if (timeoutMs >= 0 && waited >= timeoutMs) return bytes;
        Sleep(kPauseMs);
        waited += kPauseMs;
    }
}

std::expected<std::vector<ResolvedAddress>, Error> resolveAddresses(const std::string& host,
                                                                    std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0) return std::unexpected(systemError("lookup " + host, lookup));
    std::vector<ResolvedAddress> addresses = resolvedAddressesOf(found);
    freeaddrinfo(found);
    return addresses;
}

std::expected<void, Error> tryConnecting(const ResolvedAddress& address, std::string_view shown) {
    const std::string what = "connect to " + std::string(shown);
    const SOCKET s = ::socket(address.family, address.type, address.protocol);
    if (s == INVALID_SOCKET) return std::unexpected(systemError(what, WSAGetLastError()));
    const int connected = ::connect(s, reinterpret_cast<const sockaddr*>(address.bytes.data()),
                                    static_cast<int>(address.bytes.size()));
    const int error = WSAGetLastError();
    closesocket(s);
    if (connected != 0) return std::unexpected(systemError(what, error));
    return {};
}

const char* clientPluginFolder() {
    // Every method the tool allows is built into the library, so nothing is ever to be loaded.
    // Without a folder the library would search the working directory and PATH, and the
    // folder of the build machine means a folder on the current drive that any user may make.
    // '|' cannot occur in a Windows file name, so no folder of this name can exist anywhere.
    return "|no plugins are loaded|";
}

void forgetEnvironmentVariable(const char* name) {
    _putenv_s(name, "");
}

}  // namespace tablegrowth
