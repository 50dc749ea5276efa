#pragma once

// What the server tests know of the throwaway server that scripts/test starts for them.

#include <string>

#include "mysql/database.h"

namespace tablegrowth::testing {

struct Sandbox {
    std::string host;  ///< "127.0.0.1:PORT"
    int port = 0;
    bool hasIpv6 = false;
    std::string user;  ///< an admin login of this server alone
    std::string password;
    std::string directory;
};

/// The sandbox described by the SANDBOX_* variables; aborts the test program with a message
/// when they are missing (the server tests run through scripts/test).
const Sandbox& sandbox();

/// The admin login on the sandbox, with `database` as its default schema.
Login adminLogin(const std::string& database = "");

/// Runs each statement with the admin login, failing the current test on the first error.
void adminExecute(const std::vector<std::string>& statements);

/// The project's source folder.
std::string sourceDirectory();

/// Runs `command` through the shell and returns its standard output; `status` receives the
/// exit status.
std::string runCommand(const std::string& command, int* status = nullptr);

}  // namespace tablegrowth::testing
