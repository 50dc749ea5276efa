#include "mysql/os.h"

#include <cerrno>
#include <cstdlib>

// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include "windows/system_text.h"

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

int waitForSocket(SocketHandle socket, bool forReading, int timeoutMs) {
    WSAPOLLFD watch{static_cast<SOCKET>(socket),
                    static_cast<short>(forReading ? POLLRDNORM : POLLWRNORM), 0};
    const int ready = WSAPoll(&watch, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready == 0) errno = ETIMEDOUT;
    return ready;
}

std::string peekArriving(SocketHandle socket, std::size_t count, int timeoutMs) {
    WSAPOLLFD watch{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    const int ready = WSAPoll(&watch, 1, timeoutMs < 0 ? -1 : timeoutMs);
    // A receive would take the socket's pending error away from its owner.
    if (ready <= 0 || (watch.revents & (POLLERR | POLLNVAL)) || !(watch.revents & POLLRDNORM))
        return "";
    std::string bytes(count, '\0');
    const int got =
        ::recv(static_cast<SOCKET>(socket), bytes.data(), static_cast<int>(count), MSG_PEEK);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

std::expected<std::vector<ResolvedAddress>, std::string> resolveAddresses(const std::string& host,
                                                                          std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0) return std::unexpected(systemMessage(static_cast<unsigned long>(lookup)));
    std::vector<ResolvedAddress> addresses;
    for (addrinfo* address = found; address; address = address->ai_next) {
        addresses.push_back(
            {address->ai_family, address->ai_socktype, address->ai_protocol,
             std::string(reinterpret_cast<const char*>(address->ai_addr), address->ai_addrlen)});
    }
    freeaddrinfo(found);
    return addresses;
}

std::expected<void, std::string> tryConnecting(const ResolvedAddress& address) {
    const SOCKET s = ::socket(address.family, address.type, address.protocol);
    if (s == INVALID_SOCKET)
        return std::unexpected(systemMessage(static_cast<unsigned long>(WSAGetLastError())));
    const int connected = ::connect(s, reinterpret_cast<const sockaddr*>(address.bytes.data()),
                                    static_cast<int>(address.bytes.size()));
    const int error = WSAGetLastError();
    closesocket(s);
    if (connected != 0) return std::unexpected(systemMessage(static_cast<unsigned long>(error)));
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
