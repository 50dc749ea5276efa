#pragma once

#include <optional>
#include <string>

namespace tablegrowth {

/// The values a database handle is made from, each taken literally. Build it with designated
/// initialisers: four texts by position are a swap waiting to happen.
struct Login {
    std::string user{};
    std::string password{};
    std::string host{};      ///< as serverAddressOf reads it: "name", "name:port", "[v6]:port", ""
    std::string database{};  ///< default schema named at login; none when empty
    std::string tls{};       ///< "off" or empty: a plain connection; "verify": TLS, verified
    std::string tlsCa{};     ///< a PEM file of CAs to verify with instead of the system's
    /// A PEM file of the server's RSA public key: without TLS the SHA-2 methods encrypt the
    /// password with it and never ask the server for a key. Empty: the server's own key.
    std::string serverPublicKey{};
    /// Why the TLS settings could not be read as written; when set, no connection is made.
    std::string tlsProblem{};
    /// Seconds a statement waits for a table's lock (the session's lock_wait_timeout, set on
    /// each connection as it opens); none: the server's own (a day on MariaDB, a year on MySQL).
    std::optional<unsigned> lockWaitTimeoutSeconds{};
};

}  // namespace tablegrowth
