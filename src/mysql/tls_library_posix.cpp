#include "mysql/tls_library.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

namespace tablegrowth {

void prepareTlsLibrary() {
    // OpenSSL loads its configuration once, at the first initialisation that asks for it;
    // initialised first without it, the library's later request loads nothing.
    static const bool ready = [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
        OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
        return true;
    }();
    (void)ready;
}

SystemCas systemCas() {
    // The paths OpenSSL was built with (on Debian /usr/lib/ssl/cert.pem and /usr/lib/ssl/certs,
    // links into /etc/ssl/certs), not the variables that may replace them.
    const auto existing = [](const char* path, bool folder) {
        struct stat status {};
        if (!path || ::stat(path, &status) != 0) return std::string();
        return (folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode)) ? std::string(path)
                                                                            : std::string();
    };
    return SystemCas{.file = existing(X509_get_default_cert_file(), false),
                     .folder = existing(X509_get_default_cert_dir(), true)};
}

}  // namespace tablegrowth
