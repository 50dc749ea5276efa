#include "catalog/schema_grants.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace tablegrowth {

namespace {

// Whether `name` matches the grant's schema `pattern`: "_" any one character, "%" any run,
// "\" takes the next character as it is; the rest byte for byte.
bool matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '%') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (matches(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (name.empty()) return false;
    if (pattern[0] == '\\' && pattern.size() > 1)
        return pattern[1] == name[0] && matches(pattern.substr(2), name.substr(1));
    if (pattern[0] == '_' || pattern[0] == name[0])
        return matches(pattern.substr(1), name.substr(1));
    return false;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Whether the privileges of a grant (before its ON) hold one that shows tables.
bool showsTables(std::string_view privileges) {
    static const std::set<std::string, std::less<>> kShowing = {
        "ALL",        "ALL PRIVILEGES", "SELECT",      "INSERT",    "UPDATE",
        "DELETE",     "CREATE",         "DROP",        "REFERENCES", "INDEX",
        "ALTER",      "CREATE VIEW",    "SHOW VIEW",   "TRIGGER",   "DELETE HISTORY"};
    std::size_t start = 0;
    while (start <= privileges.size()) {
        std::size_t end = std::min(privileges.find(',', start), privileges.size());
        std::string_view privilege = privileges.substr(start, end - start);
        // A column list ("SELECT (a, b)") belongs to single tables' grants alone.
        if (const auto paren = privilege.find('('); paren != std::string_view::npos)
            privilege = privilege.substr(0, paren);
        while (!privilege.empty() && privilege.front() == ' ') privilege.remove_prefix(1);
        while (!privilege.empty() && privilege.back() == ' ') privilege.remove_suffix(1);
        if (kShowing.contains(upper(privilege))) return true;
        start = end + 1;
    }
    return false;
}

// The schema part of a grant's target ("`a``b`.*" is a``b's, unquoted), whether the target
// is a whole schema (".*") and not a table; false where it is neither.
bool schemaOf(std::string_view target, std::string& schema) {
    if (target.size() < 4 || target.front() != '`') return false;
    schema.clear();
    std::size_t at = 1;
    for (; at < target.size(); ++at) {
        if (target[at] == '`') {
            if (at + 1 < target.size() && target[at + 1] == '`') {
                schema += '`';
                ++at;
                continue;
            }
            break;
        }
        schema += target[at];
    }
    return target.substr(at) == "`.*";
}

}  // namespace

bool grantsShowWholeSchema(const std::vector<std::string>& lines, std::string_view schema) {
    for (const std::string& line : lines) {
        if (!line.starts_with("GRANT ")) continue;
        const std::size_t on = line.find(" ON ");
        if (on == std::string::npos) continue;  // a role granted, whose grants come as lines
        const std::size_t to = line.find(" TO ", on + 4);
        if (to == std::string::npos) continue;
        const std::string_view privileges = std::string_view(line).substr(6, on - 6);
        std::string_view target = std::string_view(line).substr(on + 4, to - on - 4);
        if (target.starts_with("PROCEDURE ") || target.starts_with("FUNCTION ") ||
            target.starts_with("PACKAGE "))
            continue;
        if (target.starts_with("TABLE ")) target.remove_prefix(6);
        if (!showsTables(privileges)) continue;
        if (target == "*.*") return true;
        std::string pattern;
        if (schemaOf(target, pattern) && matches(pattern, schema)) return true;
    }
    return false;
}

std::expected<std::vector<std::string>, Error> sessionGrants(Database& database) {
    // MySQL 8 names a role with its host. MariaDB's view has the name alone (no such column)
    // and its SHOW GRANTS already holds the grants of the role enabled; MySQL 5.7 has no roles
    // (no such view).
    constexpr unsigned kNoSuchColumn = 1054;
    constexpr unsigned kNoSuchView = 1109;
    std::string using_;
    auto roles =
        database.query("SELECT ROLE_NAME, ROLE_HOST FROM INFORMATION_SCHEMA.ENABLED_ROLES");
    if (!roles && roles.error().serverCode != kNoSuchColumn &&
        roles.error().serverCode != kNoSuchView)
        return std::unexpected(roles.error());
    const auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (const char c : text) {
            if (c == '\'' || c == '\\') out += c;
            out += c;
        }
        return out + "'";
    };
    while (roles) {
        auto more = roles->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto name = roles->text(0);
        if (!name) return std::unexpected(name.error());
        auto host = roles->text(1);
        if (!host) return std::unexpected(host.error());
        using_ += (using_.empty() ? " USING " : ", ") + quoted(*name) + "@" + quoted(*host);
    }
    auto grants = database.query(using_.empty() ? std::string("SHOW GRANTS")
                                                : "SHOW GRANTS FOR CURRENT_USER()" + using_);
    if (!grants) return std::unexpected(grants.error());
    std::vector<std::string> lines;
    for (;;) {
        auto more = grants->next();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto line = grants->text(0);
        if (!line) return std::unexpected(line.error());
        lines.push_back(std::move(*line));
    }
    return lines;
}

}  // namespace tablegrowth
