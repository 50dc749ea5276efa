/*
 * Turns the configured host text into a TCP address. A bracketed IPv6 literal is split at its
 * closing bracket, and other text is split at its only colon. A missing port, or a bare IPv6
 * literal with several colons, gets port 3306. portOf parses port text strictly, and make builds
 * the shown form, bracketing any host that contains a colon.
 */
#include "mysql/address.h"

#include <charconv>

namespace tablegrowth {

namespace {

constexpr std::uint16_t kDefaultPort = 3306;

ServerAddress make(std::string host, std::uint16_t port) {
    // By now any port has been split off, so a colon in the host can only mean IPv6: "::1" with
    // port 3306 is shown as "[::1]:3306".
    const bool v6 = host.find(':') != std::string::npos;
    std::string shown = (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    return ServerAddress{std::move(host), port, std::move(shown)};
}

std::expected<std::uint16_t, Error> portOf(std::string_view text, std::string_view whole) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so the end check refuses "33 06" and "3306x".
    // Values 0 and 65536 fall outside the range and are refused too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > 65535)
        return std::unexpected(Error{"address \"" + std::string(whole) + "\": invalid port \"" +
                                     std::string(text) + "\""});
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::expected<ServerAddress, Error> serverAddressOf(std::string_view host) {
    if (host.empty()) return make("127.0.0.1", kDefaultPort);

    if (host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos)
            return std::unexpected(Error{"address \"" + std::string(host) + "\": missing ']'"});
        const std::string literal(host.substr(1, close - 1));
        const std::string_view rest = host.substr(close + 1);
        if (rest.empty()) return make(literal, kDefaultPort);
        if (rest.front() != ':')
            return std::unexpected(
                Error{"address \"" + std::string(host) + "\": unexpected text after ']'"});
        auto port = portOf(rest.substr(1), host);
        if (!port) return std::unexpected(port.error());
        return make(literal, *port);
    }

    const size_t colon = host.find(':');
    if (colon == std::string_view::npos) return make(std::string(host), kDefaultPort);
    // More than one colon without brackets: a bare IPv6 literal, which names no port.
    if (host.find(':', colon + 1) != std::string_view::npos)
        return make(std::string(host), kDefaultPort);
    auto port = portOf(host.substr(colon + 1), host);
    if (!port) return std::unexpected(port.error());
    return make(std::string(host.substr(0, colon)), *port);
}

}  // namespace tablegrowth
