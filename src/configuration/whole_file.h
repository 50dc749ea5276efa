#pragma once

#include <expected>
#include <string>

#include "common/error.h"

namespace tablegrowth {

/// Reads the whole file at `path` (relative to the working directory). On failure the text is
/// "open", the path and the operating system's own message, whichever step of reading failed:
/// "open app.yml: No such file or directory", "open app.yml: Is a directory".
[[nodiscard]] std::expected<std::string, Error> readWholeFile(const std::string& path);

}  // namespace tablegrowth
