#pragma once

// Where the settings of app.yml meet the database handle: both programs make their login here,
// so that neither the settings nor the handle needs to know the other.

#include "configuration/config.h"
#include "mysql/login.h"

namespace tablegrowth {

/// The login a program makes its database handle from: user, password, host, database and the
/// TLS settings, each taken literally. The port is not used (it belongs in the host).
Login loginFrom(const Mysql& settings);

}  // namespace tablegrowth
