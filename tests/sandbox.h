#pragma once

// What the server tests know of the throwaway server that CTest starts for them.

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
    std::string tlsUser;       ///< a login with the same password that the server takes over TLS only
    std::string tlsDirectory;  ///< the test certificates (tests/tls/make-certificates)
};

/// The sandbox server that CTest started for the server tests, as the file named by
/// TABLEGROWTH_SANDBOX_ENV describes it. Without one the test program says why and exits with
/// status 77, which CTest reports as a skipped test.
const Sandbox& sandbox();

/// The file `name` of the sandbox's test certificates: tlsFile("ca.pem").
std::string tlsFile(const std::string& name);

/// The admin login on the sandbox, with `database` as its default schema.
Login adminLogin(const std::string& database = "");

/// Runs each statement with the admin login, failing the current test on the first error.
void adminExecute(const std::vector<std::string>& statements);

/// A server of a test's own, for what must not touch the shared one: killing it, changing its
/// logins. Started by scripts/mariadb-sandbox in a temporary folder named after `name`;
/// stopped and removed when destroyed. `started` tells whether it came up.
struct PrivateServer {
    explicit PrivateServer(const std::string& name);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    /// Runs `sql` as the server's root, over its socket; false when it failed.
    bool rootSql(const std::string& sql) const;

    bool started = false;
    std::string directory;
    int port = 0;
    int pid = 0;
    std::string user;  ///< its admin login, as for the shared sandbox
    std::string password;
};

/// The project's source folder.
std::string sourceDirectory();

/// Runs `command` through the shell and returns its standard output; `status` receives the
/// exit status.
std::string runCommand(const std::string& command, int* status = nullptr);

}  // namespace tablegrowth::testing
