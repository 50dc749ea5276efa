#include "mysql/login_methods.h"

#include <algorithm>
#include <array>
#include <string>

namespace tablegrowth {

namespace {

// The login methods a connection may use, and nothing else: the allowed-methods option, the
// check of a refused method's name and the refusal texts are all made from this list.
constexpr std::array<std::string_view, 3> kLoginMethods = {
    "mysql_native_password", "caching_sha2_password", "sha256_password"};

}  // namespace

// The library matches the option by substring, so a name that is part of one of these passes
// its check but finds no plugin and sends nothing.
const char* allowedMethodsOption() {
    static const std::string joined = [] {
        std::string text;
        for (std::string_view method : kLoginMethods) {
            if (!text.empty()) text += ',';
            text += method;
        }
        return text;
    }();
    return joined.c_str();
}

namespace {

// The list as a sentence: "a, b and c".
std::string loginMethodsText() {
    std::string text;
    for (size_t i = 0; i < kLoginMethods.size(); ++i) {
        if (i > 0) text += i + 1 == kLoginMethods.size() ? " and " : ", ";
        text += kLoginMethods[i];
    }
    return text;
}

bool isAllowedMethod(std::string_view name) {
    return std::find(kLoginMethods.begin(), kLoginMethods.end(), name) != kLoginMethods.end();
}

// Whether the login failed before the client answered the greeting: the one packet read is
// the greeting. No public call tells; this reads the library's packet counter (`net.pkt_nr`),
// checked against MariaDB Connector/C 3.3 (as MariaDB 10.11 ships it). The refusal tests
// against the test peer break if the counter changes its meaning.
bool failedRightAfterGreeting(const MYSQL& mysql) {
    return mysql.net.pkt_nr == 1;
}

// The refused method, as the library's message names it: "Authentication plugin 'NAME'
// couldn't be found in restricted_auth plugin list." The library always names the method of
// the server's greeting, read from the greeting's packet; that is the refused method only
// when nothing was exchanged after the greeting. After a switch of methods the packet has
// been overwritten and the name is garbage, and the switch's target is lost with it.
std::string refusedMethod(const char* message) {
    const std::string_view text = message;
    const size_t open = text.find('\'');
    const size_t close = text.find("' couldn't", open == std::string_view::npos ? 0 : open + 1);
    if (open == std::string_view::npos || close == std::string_view::npos) return "";
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (name.empty() || name == "(null)" || isAllowedMethod(name)) return "";
    return std::string(name);
}

}  // namespace

Error refusedMethodFailure(MYSQL& mysql, std::string_view shown) {
    // Only a refusal straight after the greeting names the method correctly; see
    // refusedMethod.
    const std::string method =
        failedRightAfterGreeting(mysql) ? refusedMethod(mysql_error(&mysql)) : std::string();
    if (method.empty())
        return {"connect to " + std::string(shown) +
                ": the server asked to switch to a login method other than " + loginMethodsText() +
                ", which is refused"};
    return {"connect to " + std::string(shown) + ": the server asked for the login method '" +
            method + "', which is refused (only " + loginMethodsText() + " are used)"};
}

}  // namespace tablegrowth
