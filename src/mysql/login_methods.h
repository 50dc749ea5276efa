#pragma once

// The login methods a connection may use, and the texts of a refused one. Internal to
// src/mysql/.

#include <mysql.h>

#include <string_view>

#include "common/error.h"

namespace tablegrowth {

/// The methods allowed, as the library's MARIADB_OPT_RESTRICTED_AUTH takes them: "a,b,c".
const char* allowedMethodsOption();

/// The failure of a login the library refused because the server asked for a method not
/// allowed (CR_PLUGIN_NOT_ALLOWED), on `mysql` as the refusal left it, connecting to `shown`:
/// "connect to db:3306: the server asked for the login method 'dialog', which is refused
/// (only mysql_native_password, caching_sha2_password and sha256_password are used)" when the
/// greeting named it, "... the server asked to switch to a login method other than ..., which
/// is refused" for a switch.
[[nodiscard]] Error refusedMethodFailure(MYSQL& mysql, std::string_view shown);

}  // namespace tablegrowth
