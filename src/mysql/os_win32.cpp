#include "mysql/os.h"

#include <cstdlib>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace tablegrowth {

namespace {

std::string systemMessage(int error) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length == 0 || message == nullptr) return "error " + std::to_string(error);
    const int size = WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), text.data(), size, nullptr,
                        nullptr);
    LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

void enableKeepAlive(SocketHandle socket) {
    const BOOL on = TRUE;
    setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_KEEPALIVE,
               reinterpret_cast<const char*>(&on), sizeof on);
}

bool peerHasGoneAway(SocketHandle socket) {
    WSAPOLLFD watch{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return WSAPoll(&watch, 1, 0) != 0;
}

std::optional<std::string> unreachableReason(const std::string& host, std::uint16_t port,
                                             const std::string& shown) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0) return "lookup " + host + ": " + systemMessage(lookup);
    std::optional<std::string> reason;
    for (addrinfo* address = found; address; address = address->ai_next) {
        const SOCKET s = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (s == INVALID_SOCKET) {
            if (!reason) reason = "connect to " + shown + ": " + systemMessage(WSAGetLastError());
            continue;
        }
        const int connected = ::connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen));
        const int error = WSAGetLastError();
        closesocket(s);
        if (connected == 0) {
            reason.reset();
            break;
        }
        if (!reason) reason = "connect to " + shown + ": " + systemMessage(error);
    }
    freeaddrinfo(found);
    return reason;
}

void forgetEnvironmentVariable(const char* name) { _putenv_s(name, ""); }

}  // namespace tablegrowth
