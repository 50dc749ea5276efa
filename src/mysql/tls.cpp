#include "mysql/tls.h"

#include <sys/stat.h>

#include <cstdio>

namespace tablegrowth {

std::expected<TlsSetting, Error> tlsSettingOf(const Login& login) {
    // A setting that could not be read may have asked for TLS: never taken as off.
    if (!login.tlsProblem.empty()) return std::unexpected(Error{login.tlsProblem});
    if (!login.tls.empty() && login.tls != "off" && login.tls != "verify") {
        // An alias may have put the password here ("tls: *p"): then it is not quoted.
        if (login.tls == login.password)
            return std::unexpected(Error{"mysql.tls is not off or verify"});
        return std::unexpected(
            Error{"mysql.tls is \"" + login.tls + "\"; it must be off or verify"});
    }
    if (login.tls == "off" && !login.tlsCa.empty())
        return std::unexpected(Error{"mysql.tls_ca is set but mysql.tls is off"});
    if (login.tls == "verify" || !login.tlsCa.empty())
        return TlsSetting{.verify = true, .caFile = login.tlsCa};
    return TlsSetting{};
}

std::optional<std::string> unreadableSettingFile(const std::string& path, const char* member) {
    // Checked before it is opened: opening a FIFO to read waits for a writer, for ever.
    const std::string named = "cannot read " + path + " (" + member + ")";
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return named + ": it is not a regular file";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return named;
    std::fclose(file);
    return std::nullopt;
}

Error tlsFailure(std::string_view message, std::string_view host, std::string_view shown) {
    // The library's texts: "TLS/SSL error: REASON" (older: "SSL connection error: REASON").
    for (const std::string_view prefix : {"TLS/SSL error: ", "SSL connection error: "})
        if (message.starts_with(prefix)) message.remove_prefix(prefix.size());
    const std::string where = "connect to " + std::string(shown) + ": ";
    if (message.starts_with("SSL is required, but the server does not support it"))
        return {where + "the server does not offer TLS, which mysql.tls requires"};
    // OpenSSL's text, and Schannel's (which ends with the name of its code).
    if (message.starts_with("Validation of SSL server certificate failed") ||
        message.find("CERT_E_CN_NO_MATCH") != std::string_view::npos)
        return {where + "the server's certificate does not match " + std::string(host)};
    // OpenSSL's word for a first answer that is no TLS record at all: the peer offered TLS in
    // its greeting, then answered the request for it in clear.
    if (message.find("wrong version number") != std::string_view::npos)
        return {where + "the server answered the request for TLS in clear (TLS: " +
                std::string(message) + ")"};
    return {where + "TLS: " + std::string(message)};
}

}  // namespace tablegrowth
