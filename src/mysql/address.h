#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/error.h"

namespace tablegrowth {

/// Where the server is reached: always over TCP.
struct ServerAddress {
    std::string host;    ///< host name or IP address, IPv6 without brackets
    std::uint16_t port;  ///< 1..65535
    std::string shown;   ///< "host:port", "[v6]:port": how messages name the address
};

/// The address made from the configured host text alone:
/// - "name:port", "1.2.3.4:port", "[v6]:port" as written;
/// - "name", "1.2.3.4", "[v6]" and a bare IPv6 literal ("::1") with port 3306;
/// - "" as 127.0.0.1 port 3306.
/// Fails, naming the text, when the port is not a number from 1 to 65535 or the brackets of
/// an IPv6 literal do not close.
[[nodiscard]] std::expected<ServerAddress, Error> serverAddressOf(std::string_view host);

}  // namespace tablegrowth
