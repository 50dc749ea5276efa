#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace tablegrowth {

/// One node of a parsed YAML document. Aliases are already resolved: an alias is the very node
/// its anchor names, so a node may be reached from several places, but never from inside
/// itself (an anchor is known only once its node is complete).
struct YamlNode {
    enum class Kind { Scalar, Sequence, Mapping };
    Kind kind = Kind::Scalar;
    std::string tag;     ///< the explicit tag, expanded ("tag:yaml.org,2002:int"); empty if none
    std::string value;   ///< a scalar's text: quotes removed, escapes and folding applied
    bool plain = false;  ///< a scalar written without quotes or block indicator
    int line = 0;        ///< 1-based line where the node starts
    /// A sequence's items, or a mapping's keys and values alternating: key, value, key, ...
    std::vector<const YamlNode*> children;
};

/// The first document of a YAML text; `root` is null when the text holds no document.
/// Owns every node.
struct YamlDocument {
    std::vector<std::unique_ptr<YamlNode>> nodes;
    const YamlNode* root = nullptr;
    /// The first scalar of a later document that parseFirstDocument's `noteLater` accepted;
    /// empty when none did.
    std::string laterNoted{};
};

/// Parses the first document of `content` with libyaml; later documents are not read. The
/// encoding follows a byte-order mark (UTF-8, UTF-16LE, UTF-16BE), UTF-8 without one; node
/// texts are UTF-8. On a syntax error, invalid text, an unknown anchor or a %YAML version
/// other than 1.1 the result is the failure's text: "yaml: line N: <problem>" where a line
/// is known, "yaml: <problem>" otherwise, with libyaml's own problem texts; an unknown anchor
/// is "unknown anchor 'NAME' referenced", but where it stands as the value of a key named
/// `secretKey` (in any mapping) its name is not shown: "the value of mysql.password names an
/// unknown anchor", naming the keys that lead to it.
/// `noteLater`, when given, is asked of each scalar's text in the documents after the first,
/// which are read for that alone (up to their first syntax error, which is not a failure):
/// the first it accepts is kept in `laterNoted`. A setting written in a later document is
/// not read, but may be one that must not pass unseen.
[[nodiscard]] std::expected<YamlDocument, Error> parseFirstDocument(
    std::string_view content, std::string_view secretKey = {},
    bool (*noteLater)(std::string_view) = nullptr);

}  // namespace tablegrowth
