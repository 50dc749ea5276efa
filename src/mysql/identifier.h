#pragma once

// Names written into a statement's text, where a value cannot be bound.

#include <string>
#include <string_view>

namespace tablegrowth {

/// `name` as a quoted identifier: in backticks, each backtick in it doubled. Whatever `name`
/// holds, the statement reads it as one name.
std::string quotedIdentifier(std::string_view name);

}  // namespace tablegrowth
