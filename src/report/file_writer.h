#pragma once

#include <expected>
#include <string>

#include "common/error.h"

namespace tablegrowth {

/// Writes `text` to `path` so that a reader never sees half of it: to "PATH.tmp" in the same
/// folder, then renamed over `path`. On failure the temporary file is removed, `path` is left
/// as it was, and the text names the step: "write report.html.tmp: No space left on device".
[[nodiscard]] std::expected<void, Error> writeFileWhole(const std::string& path,
                                                        const std::string& text);

}  // namespace tablegrowth
