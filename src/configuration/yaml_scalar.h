#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "configuration/yaml_tree.h"

namespace tablegrowth {

/// The short form of a tag: "tag:yaml.org,2002:int" becomes "!!int"; other tags stay as they are.
std::string shortTag(std::string_view tag);

/// The tag a plain scalar with this text resolves to under YAML 1.1's rules: "!!null", "!!bool",
/// "!!int", "!!float", "!!timestamp", "!!merge" or "!!str".
std::string implicitTag(std::string_view text);

/// The tag a node stands for, in short form: its explicit tag when it has one, else "!!seq" or
/// "!!map" for collections, the implicit tag for a plain scalar, and "!!str" for a quoted one.
std::string nodeTag(const YamlNode& node);

/// Whether a scalar stands for null: a plain null text without a tag, or the !!null tag.
bool isNull(const YamlNode& scalar);

/// Whether a scalar's explicit standard tag fits its text (an integer tag on letters does not).
/// Scalars without a tag, with !!str, !!binary or with a tag of their own always fit.
bool tagFitsText(const YamlNode& scalar);

/// Decodes base64 text, ignoring line breaks and blanks; nullopt when it is not valid base64.
[[nodiscard]] std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace tablegrowth
