#pragma once

// The TLS library under the client library, set up the tool's way: one file per platform
// (OpenSSL on POSIX; Schannel on Windows, which needs nothing of this). Internal to src/mysql/.

#include <string>

namespace tablegrowth {

/// Sets up the TLS library before the client library does, so that it reads no configuration
/// file: OpenSSL otherwise loads the file OPENSSL_CONF names (and the modules that file names)
/// into the process at the client library's start, TLS used or not. Call before
/// mysql_library_init; later calls do nothing.
void prepareTlsLibrary();

/// The system's trusted CAs, named by path so that the TLS library does not take them from
/// its environment (SSL_CERT_FILE, SSL_CERT_DIR): a bundle file and a folder of certificates,
/// each empty when the system has none (and on Windows, where the system's store is used).
struct SystemCas {
    std::string file{};
    std::string folder{};
};
SystemCas systemCas();

}  // namespace tablegrowth
