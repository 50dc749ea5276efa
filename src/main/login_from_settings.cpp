/*
 * Copies the app.yml Mysql settings field by field into a Login, passing each text and TLS setting
 * through unchanged.
 */
#include "main/login_from_settings.h"

namespace tablegrowth {

Login loginFrom(const Mysql& settings) {
    return Login{.user = settings.User,
                 .password = settings.Password,
                 .host = settings.Host,
                 .database = settings.Database,
                 .tls = settings.Tls,
                 .tlsCa = settings.TlsCa,
                 .serverPublicKey = settings.ServerPublicKey,
                 .tlsProblem = settings.TlsProblem};
}

}  // namespace tablegrowth
