#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "common/error.h"

namespace tablegrowth {

/// Finds out whether `host` port `port` can be reached now, by looking the name up and
/// connecting to its addresses in turn. When none can be reached, the failure says why in the
/// system's own words: "lookup db.example: Name or service not known", "connect to
/// 127.0.0.1:1: Connection refused" (the first address's reason). `shown` names the address.
[[nodiscard]] std::expected<void, Error> probeConnection(const std::string& host,
                                                         std::uint16_t port,
                                                         const std::string& shown);

}  // namespace tablegrowth
