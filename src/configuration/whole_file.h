#pragma once

#include <expected>
#include <string>

namespace tablegrowth {

/// Reads the whole file at `path` (relative to the working directory). On failure the text
/// names the step and the path and ends with the operating system's own message, for example
/// "open app.yml: No such file or directory".
std::expected<std::string, std::string> readWholeFile(const std::string& path);

}  // namespace tablegrowth
