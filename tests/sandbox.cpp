#include "sandbox.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace tablegrowth::testing {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) {
        std::cerr << "server tests need the sandbox server: run them through scripts/test (" << name
                  << " is not set)\n";
        std::exit(2);
    }
    return value;
}

}  // namespace

const Sandbox& sandbox() {
    static const Sandbox settings = [] {
        Sandbox s;
        s.port = std::stoi(variable("SANDBOX_PORT"));
        s.host = variable("SANDBOX_HOST") + ":" + std::to_string(s.port);
        s.hasIpv6 = variable("SANDBOX_HAS_IPV6") == "1";
        s.user = variable("SANDBOX_USER");
        s.password = variable("SANDBOX_PASSWORD");
        s.directory = variable("SANDBOX_DIR");
        return s;
    }();
    return settings;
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
    runCommand(sandboxScript() + " stop " + directory + " >/dev/null 2>&1");
    int status = 0;
    runCommand(sandboxScript() + " start " + directory + " >/dev/null", &status);
    if (status != 0) return;
    std::istringstream fields(
        runCommand(". " + directory +
                   "/env && echo \"$SANDBOX_PORT $SANDBOX_PID $SANDBOX_USER $SANDBOX_PASSWORD\""));
    fields >> port >> pid >> user >> password;
    started = port != 0;
}

PrivateServer::~PrivateServer() {
    runCommand(sandboxScript() + " stop " + directory + " >/dev/null 2>&1");
}

bool PrivateServer::rootSql(const std::string& sql) const {
    int status = 0;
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
    if (!pipe) return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int raw = pclose(pipe);
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

}  // namespace tablegrowth::testing
