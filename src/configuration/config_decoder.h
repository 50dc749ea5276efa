#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "configuration/config.h"

namespace tablegrowth {

/// Decodes the YAML text `content` into `into`.
///
/// Empty content, or content without a document, succeeds and changes nothing; only the first
/// document is decoded. Keys match byte for byte; unknown keys are skipped with their values.
/// A member receives its scalar's text as written (never a re-formatted number, date or truth
/// value); a null leaves it as it was; a !!binary value is decoded from base64. Anchors,
/// aliases and merge keys ("<<") work, a mapping's own keys winning over merged ones.
///
/// Failures, as texts:
/// - syntax errors and invalid text, found before anything is stored (`into` untouched):
///   "yaml: line N: <problem>";
/// - values of the wrong kind and repeated keys, collected in document order while decoding
///   goes on (a mapping that repeats a key is skipped whole):
///   "yaml: unmarshal errors:\n  line N: cannot unmarshal !!seq into string\n  ...";
/// - an explicit tag that does not fit its text, a bad !!binary value, a bad merge value or
///   excessive aliasing stop decoding at once: "yaml: line N: ...".
/// Whatever was decoded before or besides a failure stays in `into`.
std::expected<void, std::string> decodeConfig(std::string_view content, Config& into);

}  // namespace tablegrowth
