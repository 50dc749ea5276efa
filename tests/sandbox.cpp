/*
 * Reads the NAME=VALUE env files that describe a throwaway MariaDB server and turns them into
 * logins for the server tests. The shared server's file, named by TABLEGROWTH_SANDBOX_ENV, is read
 * once on first use and cached in function-local statics, so sandbox(), adminLogin() and
 * adminExecute() all see the same values. If that file is missing, the whole test program exits
 * with the skip status. PrivateServer starts and stops a server of its own through
 * scripts/mariadb-sandbox, with runCommand, and reads that server's env file the same way.
 */
#include "sandbox.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

namespace tablegrowth::testing {

namespace {

// CTest's exit status for a skipped test.
constexpr int kSkipped = 77;

using Settings = std::map<std::string, std::string>;

// The settings the sandbox script writes to DIR/env: NAME=VALUE lines, a value perhaps in
// single quotes. Nullopt when the file cannot be read.
std::optional<Settings> readSettings(const std::string& path) {
    std::ifstream file(path);
    // An unset TABLEGROWTH_SANDBOX_ENV arrives here as an empty path, which fails to open, so it
    // is reported as missing too.
    if (!file) return std::nullopt;
    Settings found;
    for (std::string line; std::getline(file, line);) {
        const size_t equals = line.find('=');
        // The name is everything before the first '=', so a value may itself contain '=': "A=b=c"
        // gives A → "b=c".
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        // One pair of enclosing single quotes is stripped: "'x y'" gives "x y". A lone "'" is
        // shorter than two characters and is kept as it is.
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        // A name that appears again overwrites its earlier value.
        found[line.substr(0, equals)] = value;
    }
    return found;
}

// The settings of the server CTest started.
const Settings& sandboxSettings() {
    static const Settings settings = [] {
        const char* path = std::getenv("TABLEGROWTH_SANDBOX_ENV");
        std::optional<Settings> found = readSettings(path ? path : "");
        if (!found) {
            std::cerr << "skipped: no sandbox server is running ("
                      << (path ? std::string(path) +
                                     " does not exist: is mariadb-server "
                                     "installed?"
                               : std::string("TABLEGROWTH_SANDBOX_ENV is not set: run the "
                                             "tests with ctest, which starts the server"))
                      << ")\n";
            // This exits during a test's first call, ending every remaining test of the program
            // with status 77.
            std::exit(kSkipped);
        }
        return *found;
    }();
    return settings;
}

// A variable missing from a file that was read exits with status 2, which is not the skip status,
// so CTest counts it as a failure.
std::string variable(const char* name) {
    const auto found = sandboxSettings().find(name);
    if (found == sandboxSettings().end()) {
        std::cerr << "the sandbox's settings lack " << name << "\n";
        std::exit(2);
    }
    return found->second;
}

}  // namespace

const Sandbox& sandbox() {
    static const Sandbox settings = [] {
        Sandbox s;
        // std::stoi throws on a port that is not a number.
        s.port = std::stoi(variable("SANDBOX_PORT"));
        s.host = variable("SANDBOX_HOST") + ":" + std::to_string(s.port);
        // Only the exact text "1" counts as having IPv6.
        s.hasIpv6 = variable("SANDBOX_HAS_IPV6") == "1";
        s.user = variable("SANDBOX_USER");
        s.password = variable("SANDBOX_PASSWORD");
        s.directory = variable("SANDBOX_DIR");
        s.tlsUser = variable("SANDBOX_TLS_USER");
        s.tlsDirectory = variable("SANDBOX_TLS_DIR");
        return s;
    }();
    return settings;
}

std::string tlsFile(const std::string& name) {
    return sandbox().tlsDirectory + "/" + name;
}

Login adminLogin(const std::string& database) {
    return Login{.user = sandbox().user,
                 .password = sandbox().password,
                 .host = sandbox().host,
                 .database = database};
}

void adminExecute(const std::vector<std::string>& statements) {
    Database admin(adminLogin());
    for (const std::string& sql : statements) {
        auto done = admin.execute(sql);
        // ASSERT_TRUE returns from this helper only, at the first failing statement. The calling
        // test goes on unless it checks for a fatal failure.
        ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
    }
}

namespace {

std::string sandboxScript() {
    return sourceDirectory() + "/scripts/mariadb-sandbox";
}

}  // namespace

PrivateServer::PrivateServer(const std::string& name)
    : directory(::testing::TempDir() + "tablegrowth-" + name) {
    int status = 0;
    runCommand(sandboxScript() + " start --replace " + directory + " >/dev/null", &status);
    // On a failed start or an unreadable env file, started stays false and port, pid and the
    // logins stay empty or zero.
    if (status != 0) return;
    const std::optional<Settings> settings = readSettings(directory + "/env");
    if (!settings) return;
    // at() throws if the server's env file lacks one of these names.
    port = std::stoi(settings->at("SANDBOX_PORT"));
    pid = std::stoi(settings->at("SANDBOX_PID"));
    user = settings->at("SANDBOX_USER");
    password = settings->at("SANDBOX_PASSWORD");
    started = true;
}

PrivateServer::~PrivateServer() {
    // Runs even when the start failed. Its output and status are discarded.
    runCommand(sandboxScript() + " stop " + directory + " >/dev/null 2>&1");
}

bool PrivateServer::rootSql(const std::string& sql) const {
    int status = 0;
    // --no-defaults keeps option files from changing the client. The root login goes through the
    // server's own socket in its directory.
    runCommand(
        "mariadb --no-defaults --socket=" + directory + "/mysqld.sock -uroot -e \"" + sql + "\"",
        &status);
    return status == 0;
}

std::string sourceDirectory() {
    return TABLEGROWTH_SOURCE_DIR;
}

std::string runCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // If popen fails, status is not written, so a caller that set it to 0 reads success.
    if (!pipe) return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int raw = pclose(pipe);
    // A command killed by a signal reports -1.
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

}  // namespace tablegrowth::testing
