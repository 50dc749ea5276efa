#include "mysql/identifier.h"

namespace tablegrowth {

// Each backtick is doubled, so "a`b" becomes "`a``b`" and an empty name becomes "``".
std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "`";
    for (char c : name) {
        if (c == '`') quoted += '`';
        quoted += c;
    }
    return quoted + "`";
}

}  // namespace tablegrowth
