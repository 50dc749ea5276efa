#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "common/error.h"
#include "configuration/config.h"

namespace tablegrowth {

/// What a decoding cost, for checking that it grows with the document and its merges, not
/// faster.
struct DecodeWork {
    std::size_t keyLookups = 0;  ///< keys looked up for repeats and for merging
};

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
///   excessive aliasing stop decoding at once: "yaml: line N: ...". For the password the text
///   names the member, never its value: "cannot decode mysql.password as a !!int".
/// Merges may visit at most 10,000 mappings, 100 deep, and 1,000,000 keys in all; past that,
/// "document contains excessive aliasing". The work is linear in the document's size and the
/// keys its merges visit; `work`, when given, receives what it was.
/// Whatever was decoded before or besides a failure stays in `into`.
[[nodiscard]] std::expected<void, Error> decodeConfig(std::string_view content, Config& into,
                                                      DecodeWork* work = nullptr);

}  // namespace tablegrowth
