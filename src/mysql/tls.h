#pragma once

// The connection's TLS setting, read from the login, and the texts of its failures. Internal
// to src/mysql/.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "mysql/login.h"

namespace tablegrowth {

/// How a connection is secured.
struct TlsSetting {
    /// TLS is required, and the server's certificate is checked against the CAs and its name
    /// against the host the connection was made to. Off: a plain connection, no TLS at all.
    bool verify = false;
    /// The CA file to check with; the system's CAs when empty.
    std::string caFile{};
};

/// The setting `login` asks for: a login with a `tlsProblem` fails with it; `tls` empty or "off" is a plain connection, "verify" TLS
/// verified; `tlsCa` given implies "verify". Anything else fails, never falling back to a
/// plain connection: "mysql.tls is \"yes\"; it must be off or verify", "mysql.tls_ca is set
/// but mysql.tls is off".
[[nodiscard]] std::expected<TlsSetting, Error> tlsSettingOf(const Login& login);

/// Why the file at `path` that the setting `member` names cannot be used, nullopt when it
/// can: "cannot read PATH (mysql.tls_ca)" when it cannot be opened for reading as the client
/// library opens it, "cannot read PATH (mysql.tls_ca): it is not a regular file" for a FIFO,
/// a device or a folder (never opened).
std::optional<std::string> unreadableSettingFile(const std::string& path, const char* member);

/// The failure of a TLS step while connecting to `shown` (host:port), as the operator can act
/// on it, from the client library's `message` of its TLS error: the server offers no TLS,
/// answers the request for it in clear, its certificate does not match `host`, or does not
/// verify (and why).
[[nodiscard]] Error tlsFailure(std::string_view message, std::string_view host,
                               std::string_view shown);

}  // namespace tablegrowth
